// The personnel sheet written on a real database of either kind and read back by our reader and
// by LibreOffice: the given order, department names, dates as dates, terminals from one map,
// custom fields, ids with leading zeros; a stopped export keeps the people written before the stop.

#include "personnel/excel/PeopleWorkbook.h"
#include "platform/spreadsheet/SheetReader.h"
#include "support/OfficeReader.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

// Each test gets a fresh schema database for its backend, seeded with department 2 "Sales", three
// people and two terminal rows for person 10.
class PeopleWorkbookTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        // Person 10 is in Sales with a birthday and OtherInfo "Blue,Tall,", which feeds the two
        // custom fields. Person 9 has a code and card with leading zeros. Person 11 has department
        // -1. Terminal 3 is inserted before terminal 1 for person 10.
        for (const char *sql : {
                 "insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)",
                 // One statement split over two lines, not a missing comma.
                 // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                 "insert into Userinfo (Userid, UserCode, Name, Deptid, Birthday, OtherInfo) values "
                 "('10', 'E10', 'Ten', 2, '1990-05-06 00:00:00', 'Blue,Tall,')",
                 "insert into Userinfo (Userid, UserCode, Name, Deptid, Cardnum) values ('9', '00123', 'Nine', 1, '0042')",
                 "insert into Userinfo (Userid, Name, Deptid) values ('11', 'Gone', -1)",
                 "insert into UserPower (Userid, ClientNumber, PowerFlag) values ('10', 3, 0)",
                 "insert into UserPower (Userid, ClientNumber, PowerFlag) values ('10', 1, 0)",
             })
            exec(QString::fromUtf8(sql));
        // There are twelve fixed headings, so Birth is column 7 and Terminals column 11, the
        // indexes checked in the LibreOffice reading below.
        headings.fixed = QStringList({"No", "Userid", "Card", "Name", "Dept", "Sex", "Duty", "Birth", "Hired",
                                      "Tel", "Address", "Terminals"});
        headings.customFields = QStringList({"Colour", "Height"});
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(schema->db());
        // An ASSERT inside this helper returns only from the helper, so SetUp goes on to its later
        // statements after a failed insert.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
    PeopleSheetHeadings headings;
    QTemporaryDir dir;
};

TEST_P(PeopleWorkbookTest, WritesThePeopleInTheGivenOrder)
{
    const QSqlDatabase db = schema->db();
    // The terminals come back as "1,3" although 3 was inserted first, and the per-user call and
    // the map agree.
    EXPECT_EQ(GetUserMachines(db, QStringLiteral("10")), QStringLiteral("1,3"));
    EXPECT_EQ(userMachinesMap(db).value(QStringLiteral("10")), QStringLiteral("1,3"));
    // Departments 0, 1 and 2 give people 9 and 10, but not 11, whose department is -1.
    EXPECT_EQ(peopleOfDepartments(db, QStringLiteral("0,1,2")), QStringList({"9", "10"}));
    // A department list with a non-numeric part gives no people, and Userinfo is still there for
    // the export below.
    EXPECT_EQ(peopleOfDepartments(db, QStringLiteral("2;drop table Userinfo")), QStringList());

    const QString path = dir.filePath(QStringLiteral("people.xlsx"));
    // "missing" has no Userinfo row and is skipped, so written is 2 and the rows follow the given
    // order: 10, then 9.
    const auto result = ExportUsersToExcel(db, {"10", "missing", "9"}, path, headings);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.written, 2);

    QString error;
    const auto rows = platform::spreadsheet::readFirstSheet(path, error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0], headings.fixed + headings.customFields);
    // For person 10 the birthday keeps only its date, Terminals is "1,3", and "Blue,Tall," gives
    // two custom cells with the trailing empty part dropped.
    EXPECT_EQ((*rows)[1], QStringList({"E10", "10", "", "Ten", "Sales", "", "", "1990-05-06", "", "", "", "1,3", "Blue", "Tall"}));
    EXPECT_EQ((*rows)[2].mid(0, 4), QStringList({"00123", "9", "0042", "Nine"}));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select DeptName from Dept where Deptid = 1")) && q.next());
    // The name of department 1 comes from the schema, so the test holds whatever name each
    // backend's schema gives it.
    EXPECT_EQ((*rows)[2].value(4), q.value(0).toString());
    EXPECT_EQ((*rows)[2].size(), 5); // nothing after the department

    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    const auto office = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(office.has_value()) << error.toStdString();
    // LibreOffice sees Birth as a date cell. Person 9's code is a string cell, so "00123" keeps
    // its zeros.
    EXPECT_EQ((*office)[1][7].type, QStringLiteral("date"));
    EXPECT_EQ((*office)[1][11].text, QStringLiteral("1,3"));
    EXPECT_EQ((*office)[2][0].type, QStringLiteral("string"));
    EXPECT_EQ((*office)[2][0].text, QStringLiteral("00123"));
}

TEST_P(PeopleWorkbookTest, AStoppedExportKeepsTheCaptionAndThePeopleBeforeTheStop)
{
    const QString path = dir.filePath(QStringLiteral("people.xlsx"));
    {
        // A file already at the path shows that the export writes over what was there.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto result =
        ExportUsersToExcel(schema->db(), {"9", "10", "11"}, path, headings, [](int written) { return written < 2; });
    EXPECT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.written, 2);
    // No path.part is left beside the result after a stop.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
    QString error;
    const auto rows = platform::spreadsheet::readFirstSheet(path, error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    ASSERT_EQ(rows->size(), 3u); // the caption row and the two people before the stop
    EXPECT_EQ((*rows)[0][1], QStringLiteral("Userid"));
    EXPECT_EQ((*rows)[1][1], QStringLiteral("9"));
    EXPECT_EQ((*rows)[2][1], QStringLiteral("10"));

    // A target in a folder that doesn't exist gives ok false and a non-empty error.
    const auto unwritable = ExportUsersToExcel(schema->db(), {"9"}, dir.filePath(QStringLiteral("no/such/folder/p.xlsx")), headings);
    EXPECT_FALSE(unwritable.ok);
    EXPECT_FALSE(unwritable.error.isEmpty());
}

// Every test runs once on SQLite and once on Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, PeopleWorkbookTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
