// The personnel sheet imported on a real database of either kind: export and import with
// overwrite change nothing, department by name or 1, rights only on registered terminals, the
// overwrite refusal, a bad row named by its sheet row with nothing of it stored, and people
// outside the operator's departments left alone.

#include "personnel/excel/PeopleImport.h"
#include "personnel/excel/PeopleWorkbook.h"
#include "personnel/people/PersonValidation.h"
#include "support/PeakMemory.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using platform::spreadsheet::SheetRows;
using testsupport::Backend;

// Checks the personnel sheet import: importDateText alone, then importPeopleSheet on a schema
// built for each backend with departments 2 and 3 and terminals 1 and 3 registered. row() lays a
// person out in the sheet's columns, and sheet() adds a heading row, so the first person is sheet
// row 2. dump() captures every Userinfo column and the rights for before-and-after comparison, and
// value() reads one scalar. The tests cover an export round trip, department and right resolution,
// overwriting and the operator's departments, refused rows with their causes, bounded problem
// lists for huge cells, and stopping between rows.
TEST(PeopleImportDates, TypedAndReadDatesBecomeColumnValues)
{
    struct Case {
        const char *text;
        const char *stored; // nullptr: refused
    } cases[] = {
        {"", ""},
        {"1990-05-06", "1990-05-06 00:00:00"},
        {"1990/5/6", "1990-05-06 00:00:00"},
        {"1990-5-6 08:30:00", "1990-05-06 08:30:00"},
        {"1990-02-30", nullptr},
        {"yesterday", nullptr},
    };
    for (const auto &c : cases) {
        // Empty text gives an empty value rather than a refusal; an impossible day such as 30
        // February is refused.
        const auto value = importDateText(QString::fromLatin1(c.text));
        ASSERT_EQ(value.has_value(), c.stored != nullptr) << c.text;
        if (value) {
            EXPECT_EQ(value->text(), QString::fromLatin1(c.stored)) << c.text;
        }
    }
}

class PeopleImportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        for (const char *sql : {
                 "insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)",
                 "insert into Dept (Deptid, DeptName, SupDeptid) values (3, 'Secret', 1)",
                 "insert into FingerClient (ClientNumber, Clientid) values (1, 'A')",
                 "insert into FingerClient (ClientNumber, Clientid) values (3, 'B')",
             })
            exec(QString::fromUtf8(sql));
        // The operator's list leaves out department 3, so people there must not be touched.
        options.operatorDeptList = QStringLiteral("0,1,2");
        options.customFieldNames = QStringList({"Colour", "Height"});
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(schema->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    // Every column of the people and their rights, in a stable order.
    QStringList dump()
    {
        QStringList lines;
        QSqlQuery q(schema->db());
        EXPECT_TRUE(q.exec(QStringLiteral("select * from Userinfo order by Userid")));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.record().fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
        EXPECT_TRUE(q.exec(QStringLiteral("select Userid, ClientNumber, PowerFlag from UserPower order by Userid, ClientNumber")));
        while (q.next())
            lines << QStringLiteral("power %1 %2 %3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return lines;
    }
    QString value(const QString &sql)
    {
        QSqlQuery q(schema->db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toString();
    }
    static QStringList row(const QString &userid, const QString &name, const QString &dept = QString(),
                           const QString &terminals = QString(), const QString &birthday = QString())
    {
        // Index 0 holds the user code, 1 the Userid, 3 the name, 4 the department, 7 the birthday
        // and 11 the terminal list.
        return {QString(), userid, QString(), name, dept, QString(), QString(), birthday, QString(), QString(), QString(), terminals};
    }
    static SheetRows sheet(std::vector<QStringList> people)
    {
        SheetRows rows{QStringList{QStringLiteral("headings")}};
        rows.insert(rows.end(), people.begin(), people.end());
        return rows;
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
    PeopleImportOptions options;
};

TEST_P(PeopleImportTest, ExportThenImportWithOverwriteChangesNothing)
{
    exec(QStringLiteral("insert into Userinfo (Userid, UserCode, Name, Deptid, Cardnum, Sex, Duty, Birthday, EmployDate, "
                        "Telephone, Address, OtherInfo) values ('10', 'E10', 'Ten', 2, '77', 'M', 'Boss', "
                        "'1990-05-06 00:00:00', '2020-01-02 00:00:00', '555', 'Main St', 'Blue,Tall,')"));
    exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid) values ('9', 'Nine', 1)"));
    exec(QStringLiteral("update Userinfo set UserCode = '9' where Userid = '9'"));
    exec(QStringLiteral("insert into UserPower (Userid, ClientNumber, PowerFlag) values ('10', 3, 0)"));
    const QStringList before = dump();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("people.xlsx"));
    PeopleSheetHeadings headings = peopleSheetHeadings(QStringLiteral("Colour,Height,"));
    ASSERT_TRUE(ExportUsersToExcel(schema->db(), {"9", "10"}, path, headings).ok);
    QString error;
    const auto rows = platform::spreadsheet::readFirstSheet(path, error);
    ASSERT_TRUE(rows.has_value()) << error.toStdString();
    // Both exported people exist, so the sheet is seen as touching existing people.
    EXPECT_TRUE(sheetHasExistingPeople(schema->db(), *rows));

    options.overwrite = true;
    const PeopleImportResult result = importPeopleSheet(schema->db(), *rows, options);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front().cause.toStdString();
    EXPECT_EQ(result.total, 2);
    EXPECT_EQ(result.imported, 2);
    // With overwrite on, re-importing the exported sheet leaves every column and right unchanged.
    EXPECT_EQ(dump(), before);
}

TEST_P(PeopleImportTest, DepartmentsByNameAndRightsOnRegisteredTerminalsOnly)
{
    // "Nowhere" is unknown and falls back to department 1. Terminal 99 and "x" are dropped and " 3
    // " is trimmed, an empty name becomes the Userid, and the empty Userid row ends the sheet, so
    // "7" is never read.
    const auto result = importPeopleSheet(schema->db(),
                                          sheet({row("5", "Five", "Nowhere", "1,3,99"), row("6", "", "Sales", " 3 ,x"),
                                                 row("", "ends here"), row("7", "Never")}),
                                          options);
    EXPECT_EQ(result.total, 2);
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(value(QStringLiteral("select Deptid from Userinfo where Userid = '5'")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select Deptid from Userinfo where Userid = '6'")), QStringLiteral("2"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '6'")), QStringLiteral("6"));
    EXPECT_EQ(value(QStringLiteral("select UserCode from Userinfo where Userid = '5'")), QStringLiteral("5"));
    EXPECT_EQ(GetUserMachines(schema->db(), QStringLiteral("5")), QStringLiteral("1,3"));
    EXPECT_EQ(GetUserMachines(schema->db(), QStringLiteral("6")), QStringLiteral("3"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo where Userid = '7'")), QStringLiteral("0"));
}

TEST_P(PeopleImportTest, RefusedOverwriteAndPeopleOutsideTheOperatorsDepartmentsStayAsTheyWere)
{
    exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid) values ('1', 'Old', 1)"));
    exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid) values ('2', 'Hidden', 3)"));
    const SheetRows rows = sheet({row("1", "New"), row("2", "New"), row("3", "Third")});

    const auto kept = importPeopleSheet(schema->db(), rows, options);
    // Without overwrite, both existing people are listed as kept and only "3" is imported.
    EXPECT_EQ(kept.keptExisting, QStringList({"1", "2"}));
    EXPECT_EQ(kept.imported, 1);
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '1'")), QStringLiteral("Old"));

    options.overwrite = true;
    const auto overwritten = importPeopleSheet(schema->db(), rows, options);
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '1'")), QStringLiteral("New"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '2'")), QStringLiteral("Hidden"));
    ASSERT_EQ(overwritten.problems.size(), 1u);
    // "2" is in department 3, outside the operator's list. It stays Hidden and is reported at its
    // sheet row, 3.
    EXPECT_EQ(overwritten.problems[0].sheetRow, 3);
    EXPECT_EQ(overwritten.problems[0].userid, QStringLiteral("2"));
}

TEST_P(PeopleImportTest, ABadRowIsNamedAndLeavesNothingWhileTheOthersAreStored)
{
    std::vector<QStringList> people;
    for (int i = 1; i <= 9; ++i)
        people.push_back(row(QString::number(100 + i), QStringLiteral("P%1").arg(i), QString(), QStringLiteral("1")));
    // Sheet row 7 (the sixth person): a date nobody can read, and a right that must not stay.
    people[5] = row(QStringLiteral("106"), QStringLiteral("Bad"), QString(), QStringLiteral("1,3"), QStringLiteral("31.31.1990x"));
    people.push_back(row(QStringLiteral("0110"), QStringLiteral("Zero"))); // the editor refuses a leading zero
    const auto result = importPeopleSheet(schema->db(), sheet(people), options);
    EXPECT_EQ(result.total, 10);
    EXPECT_EQ(result.imported, 8);
    // The sixth person fails on its date (sheet row 7), and the tenth on its leading zero (row
    // 11).
    ASSERT_EQ(result.problems.size(), 2u);
    EXPECT_EQ(result.problems[0].sheetRow, 7);
    EXPECT_TRUE(result.problems[0].cause.contains(QStringLiteral("31.31.1990x"))) << result.problems[0].cause.toStdString();
    EXPECT_EQ(result.problems[1].sheetRow, 11);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo where Userid = '106'")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from UserPower where Userid = '106'")), QStringLiteral("0"));
    // Eight imported people with one right each. None of "106"'s rights stay, although its row
    // failed only at the date.
    EXPECT_EQ(value(QStringLiteral("select count(*) from UserPower")), QStringLiteral("8"));
}

// Each value keeps within its Userinfo column as in the editor: a row with a text longer than its
// column is refused with the editor's cause and nothing of it is stored, a new person or one that
// would be overwritten; an existing person's Userid that a new one could not have still overwrites.
TEST_P(PeopleImportTest, TextsLongerThanTheirColumnsAreRefusedWithTheEditorsCause)
{
    exec(QStringLiteral("insert into Userinfo (Userid, UserCode, Name, Deptid, Address) values ('7', '7', 'Seven', 1, 'Home')"));
    exec(QStringLiteral("insert into Userinfo (Userid, UserCode, Name, Deptid) values ('0042', '0042', 'Old', 1)"));
    options.overwrite = true;
    QStringList longAddress = row(QStringLiteral("7"), QStringLiteral("Seven again"));
    // Index 10 holds the address, which is 151 characters here.
    longAddress[10] = QString(151, QLatin1Char('a'));
    QStringList longCode = row(QStringLiteral("203"), QStringLiteral("Code"));
    longCode[0] = QString(21, QLatin1Char('9'));
    QStringList longSex = row(QStringLiteral("204"), QStringLiteral("Sex"));
    longSex[5] = QString(11, QLatin1Char('m'));
    const auto result = importPeopleSheet(schema->db(),
                                          sheet({row(QStringLiteral("201"), QString(1000000, QLatin1Char('N'))),
                                                 row(QStringLiteral("202"), QString(50, QLatin1Char('n'))), longAddress,
                                                 longCode, longSex, row(QStringLiteral("0042"), QStringLiteral("Overwritten"))}),
                                          options);
    EXPECT_EQ(result.total, 6);
    EXPECT_EQ(result.imported, 2);
    const struct {
        int sheetRow;
        PersonProblem problem;
    } refused[] = {{2, PersonProblem::NameTooLong},
                   {4, PersonProblem::DetailTooLong},
                   {5, PersonProblem::UserCodeTooLong},
                   {6, PersonProblem::DetailTooLong}};
    ASSERT_EQ(result.problems.size(), std::size(refused));
    for (size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(result.problems[i].sheetRow, refused[i].sheetRow);
        EXPECT_EQ(result.problems[i].cause, PersonProblemText(refused[i].problem));
        EXPECT_FALSE(result.problems[i].cause.isEmpty());
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo where Userid in ('201', '203', '204')")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("select Address from Userinfo where Userid = '7'")), QStringLiteral("Home"));
    EXPECT_EQ(value(QStringLiteral("select Name from Userinfo where Userid = '0042'")), QStringLiteral("Overwritten"));
}

// A cell longer than any column it can go to is refused before it is copied or looked up, a
// problem quotes at most a short prefix of a cell, and only the first problems are kept (the rest
// counted): 300 rows sharing one date of a million characters once took 600 MB and seconds.
TEST_P(PeopleImportTest, HugeCellsAreRefusedUncopiedAndTheProblemsKeptAreBounded)
{
    const QString huge(1000000, QLatin1Char('7'));
    std::vector<QStringList> people;
    people.reserve(300);
    for (int i = 0; i < 300; ++i)
        people.push_back(row(QString::number(1000 + i), QStringLiteral("P"), QString(), QString(), huge));
    ASSERT_TRUE(testsupport::resetPeakMemory());
    const qint64 before = testsupport::peakMemoryBytes();
    // Every row carries the same million-character birthday.
    const auto dates = importPeopleSheet(schema->db(), sheet(people), options);
    const qint64 peak = testsupport::peakMemoryBytes() - before;
    EXPECT_EQ(dates.total, 300);
    EXPECT_EQ(dates.imported, 0);
    // Only kImportListedProblems are listed; the rest are only counted, and problemCount adds both
    // to give 300.
    ASSERT_EQ(dates.problems.size(), size_t(kImportListedProblems));
    EXPECT_EQ(dates.unlistedProblems, 300 - kImportListedProblems);
    EXPECT_EQ(dates.problemCount(), 300);
    // A cell is quoted as its first kImportQuoteLength characters and an ellipsis, U+2026.
    const QString quoted = huge.left(kImportQuoteLength) + QChar(0x2026);
    EXPECT_TRUE(dates.problems.back().cause.contains(quoted)) << dates.problems.back().cause.toStdString();
    EXPECT_LT(dates.problems.back().cause.size(), 200);
    // The memory bound is checked only where the peak reading means something on this platform.
    if (testsupport::kPeakMemoryMeaningful) {
        EXPECT_LT(peak, 100ll * 1024 * 1024);
    }

    // Every other column: the editor's cause where it has one, the column named otherwise.
    const QByteArray quotedText = quoted.toUtf8();
    struct Case {
        int column;
        const char *cause; // a text of the cause; nullptr: the editor's
        PersonProblem problem;
    } cases[] = {
        {0, nullptr, PersonProblem::UserCodeTooLong},
        {1, nullptr, PersonProblem::BadUserid},
        {2, nullptr, PersonProblem::BadCard},
        {3, nullptr, PersonProblem::NameTooLong},
        {4, " 5 ", PersonProblem::None},
        {5, nullptr, PersonProblem::DetailTooLong},
        {6, nullptr, PersonProblem::DetailTooLong},
        {8, quotedText.constData(), PersonProblem::None},
        {9, nullptr, PersonProblem::DetailTooLong},
        {10, nullptr, PersonProblem::DetailTooLong},
        {11, " 12 ", PersonProblem::None},
        {12, " 13 ", PersonProblem::None},
        {13, " 14 ", PersonProblem::None},
    };
    people.clear();
    for (const auto &c : cases) {
        QStringList cells = row(QString::number(2000 + c.column), QStringLiteral("P"));
        // Two more cells reach indexes 12 and 13, the two custom fields.
        cells << QString() << QString();
        // The whole cell under test is replaced by the huge text, with a space on each side.
        cells[c.column] = QStringLiteral(" ") + huge + QStringLiteral(" ");
        people.push_back(cells);
    }
    const auto others = importPeopleSheet(schema->db(), sheet(people), options);
    EXPECT_EQ(others.imported, 0);
    ASSERT_EQ(others.problems.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].column);
        const ImportRowProblem &p = others.problems[i];
        // Columns without an editor cause name the column by its 1-based number, such as " 5 " for
        // index 4. The employment date quotes the cell's prefix.
        if (cases[i].cause)
            EXPECT_TRUE(p.cause.contains(QString::fromUtf8(cases[i].cause))) << p.cause.toStdString();
        else
            EXPECT_EQ(p.cause, PersonProblemText(cases[i].problem));
        EXPECT_LT(p.cause.size(), 200);
        // A huge Userid is kept only as a quoted prefix and ellipsis.
        EXPECT_LE(p.userid.size(), kImportQuoteLength + 1);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo")), QStringLiteral("0"));
    // Every row was refused, so neither table gains a row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from UserPower")), QStringLiteral("0"));
}

TEST_P(PeopleImportTest, StopEndsBetweenRows)
{
    // The callback gets the count of rows read so far. Once it returns false at 2, the third row
    // is never read, and the two stored rows stay.
    const auto result = importPeopleSheet(schema->db(), sheet({row("1", "A"), row("2", "B"), row("3", "C")}), options,
                                          [](int read) { return read < 2; });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.total, 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from Userinfo")), QStringLiteral("2"));
}

// Every import test runs on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, PeopleImportTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
