// The reference tables of the settings pages on both databases: statuses, leave classes (the
// business trip's name refused, classes in use kept), work codes and holidays; the colour order.

#include "personnel/settings/ReferenceTables.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

TEST(ViewColor, TheIntegerHoldsRedInItsLowByte)
{
    const struct {
        QColor color;
        int stored;
    } cases[] = {{Qt::yellow, 0x00FFFF}, {Qt::red, 0x0000FF}, {Qt::blue, 0xFF0000}, {QColor(0x12, 0x34, 0x56), 0x563412}};
    for (const auto &c : cases) {
        EXPECT_EQ(ViewColorFromColor(c.color), c.stored) << c.color.name().toStdString();
        EXPECT_EQ(ColorFromViewColor(c.stored), c.color) << c.stored;
    }
    // 65535 is 0x00FFFF: red and green at 255 and blue at 0, which is yellow.
    EXPECT_EQ(ColorFromViewColor(65535), QColor(Qt::yellow)); // the schema's default
}

class ReferenceTables : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        db = schema->db();
    }
    // An ASSERT inside a void helper returns only from the helper, so the test goes on after a
    // failed statement.
    void exec(const QString &sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    }
    // Uses EXPECT and still returns q.value(0), so a failed query yields an invalid QVariant and
    // the caller's comparison fails too.
    QVariant value(const QString &sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << " " << q.lastError().text().toStdString();
        return q.value(0);
    }
    std::unique_ptr<testsupport::SchemaDatabase> schema;
    QSqlDatabase db;
};

TEST_P(ReferenceTables, AStatusKeepsItsNewNames)
{
    // The row is inserted directly, so SaveStatus has to update an existing id and change both the
    // character and the text.
    exec("INSERT INTO Status (Statusid, StatusChar, StatusText) VALUES (3, '3', '3')");
    ASSERT_TRUE(SaveStatus(db, 3, "L", "Lunch").ok());
    EXPECT_EQ(value("SELECT StatusText FROM Status WHERE Statusid = 3").toString(), "Lunch");
    EXPECT_EQ(value("SELECT StatusChar FROM Status WHERE Statusid = 3").toString(), "L");
}

TEST_P(ReferenceTables, LeaveClassesAreAddedEditedAndDeletedUnlessUsed)
{
    LeaveClassRow sick;
    // The padded name checks trimming. The three-character Showas checks the two-character limit,
    // as for statistic rules.
    sick.Classname = " Sick ";
    sick.ViewColor = ViewColorFromColor(Qt::red);
    sick.rule = {1, 0.5, 1, false, true};
    sick.Showas = "SKX";
    sick.IsLeave = true;
    const struct {
        QString name;
        RefOutcome outcome;
    } names[] = {{"公出", RefOutcome::Refused}, {" Business trip", RefOutcome::Refused}, {"", RefOutcome::Refused}};
    for (const auto &c : names) {
        LeaveClassRow row = sick;
        row.Classname = c.name;
        // The reserved name passed depends on the case. " Business trip" is refused against
        // "Business trip", so names are trimmed before the comparison.
        EXPECT_EQ(AddLeaveClass(db, row, c.name.contains("trip") ? "Business trip" : "公出").outcome, c.outcome) << c.name.toStdString();
    }
    ASSERT_TRUE(AddLeaveClass(db, sick, "公出").ok());
    LeaveClassRow annual = sick;
    annual.Classname = "Annual";
    ASSERT_TRUE(AddLeaveClass(db, annual, "公出").ok());

    // Both classes read back with the name trimmed, red stored as 0xFF and Showas cut to two
    // characters. The test relies on the rows coming back in the order they were added.
    QList<LeaveClassRow> rows = ReadLeaveClasses(db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Classname, "Sick");
    EXPECT_EQ(rows[0].ViewColor, 0xFF);
    EXPECT_EQ(rows[0].rule.SRControl, 1);
    EXPECT_EQ(rows[0].rule.MinUnit, 0.5);
    EXPECT_TRUE(rows[0].rule.IsTimes);
    EXPECT_EQ(rows[0].Showas, "SK");
    EXPECT_TRUE(rows[0].IsLeave);

    rows[1].Classname = "Annual leave";
    ASSERT_TRUE(UpdateLeaveClass(db, rows[1], "公出").ok());
    // Renaming to the reserved name is refused, and the database keeps the name from the rename
    // that succeeded just before.
    rows[1].Classname = "公出";
    EXPECT_EQ(UpdateLeaveClass(db, rows[1], "公出").outcome, RefOutcome::Refused);
    EXPECT_EQ(value("SELECT Classname FROM LeaveClass WHERE Classid = " + QString::number(rows[1].Classid)).toString(), "Annual leave");

    // A leave record now uses Sick. Deleting Sick together with Annual is refused as in use and
    // deletes neither, since the count stays 2. Annual alone can then be deleted.
    exec(QStringLiteral("INSERT INTO UserLeave (Userid, BeginTime, LeaveClassid) VALUES ('1', '2026-01-05 08:00:00', %1)").arg(rows[0].Classid));
    EXPECT_EQ(DeleteLeaveClasses(db, {rows[1].Classid, rows[0].Classid}).outcome, RefOutcome::InUse);
    EXPECT_EQ(value("SELECT COUNT(*) FROM LeaveClass").toInt(), 2);
    ASSERT_TRUE(DeleteLeaveClasses(db, {rows[1].Classid}).ok());
    EXPECT_EQ(value("SELECT COUNT(*) FROM LeaveClass").toInt(), 1);
}

TEST_P(ReferenceTables, WorkCodesNeedADigitIdAndANameAndReportADuplicate)
{
    // The cases run in order against one database, so the second "12" meets the first and must
    // come back as a database error, not as a refusal. Eight digits, a letter or a blank name are
    // refused before any write.
    const struct {
        WorkCodeRow row;
        RefOutcome outcome;
    } cases[] = {
        {{"12", "Welding", {}}, RefOutcome::Done},
        {{"12", "Again", {}}, RefOutcome::DatabaseError}, // the key exists: said, not swallowed
        {{"12345678", "Long", {}}, RefOutcome::Refused},
        {{"1a", "Letters", {}}, RefOutcome::Refused},
        {{"13", " ", {}}, RefOutcome::Refused},
        {{"14", "Paint", {2, 1.5, 0, true, false}}, RefOutcome::Done},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AddWorkCode(db, c.row).outcome, c.outcome) << c.row.workid.toStdString();
    // The update is keyed by the old id, so it can also change the id itself, here from 14 to 15.
    ASSERT_TRUE(UpdateWorkCode(db, "14", {"15", "Painting", {1, 2, 1, false, true}}).ok());
    EXPECT_EQ(value("SELECT workname FROM WorkCode WHERE workid = '15'").toString(), "Painting");
    EXPECT_EQ(value("SELECT SRControl FROM WorkCode WHERE workid = '15'").toInt(), 1);
    ASSERT_TRUE(DeleteWorkCodes(db, {"12", "15"}).ok());
    EXPECT_EQ(value("SELECT COUNT(*) FROM WorkCode").toInt(), 0);
}

TEST_P(ReferenceTables, HolidaysKeepTheirDayAsAFullDateTime)
{
    // Zero days, an invalid date and an empty name are each refused; 2 days with a name and date
    // is accepted.
    EXPECT_EQ(AddHoliday(db, {0, "New year", QDate(2026, 1, 1), 0}).outcome, RefOutcome::Refused);
    EXPECT_EQ(AddHoliday(db, {0, "New year", QDate(), 1}).outcome, RefOutcome::Refused);
    EXPECT_EQ(AddHoliday(db, {0, "", QDate(2026, 1, 1), 1}).outcome, RefOutcome::Refused);
    ASSERT_TRUE(AddHoliday(db, {0, "New year", QDate(2026, 1, 1), 2}).ok());
    // The day is stored as a date-time at midnight, but ReadHolidays gives back a plain QDate.
    EXPECT_EQ(value("SELECT BDate FROM Holiday").toString(), "2026-01-01 00:00:00");
    QList<HolidayRow> rows = ReadHolidays(db);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].BDate, QDate(2026, 1, 1));
    rows[0].Days = 3;
    rows[0].BDate = QDate(2026, 1, 2);
    ASSERT_TRUE(UpdateHoliday(db, rows[0]).ok());
    EXPECT_EQ(value("SELECT BDate FROM Holiday").toString(), "2026-01-02 00:00:00");
    ASSERT_TRUE(DeleteHolidays(db, {rows[0].Holidayid}).ok());
    EXPECT_EQ(value("SELECT COUNT(*) FROM Holiday").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ReferenceTables, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
