// Forgotten punches, the collective late/early correction and the undo of their edit-log rows.

#include "ExceptionsFixture.h"
#include "attendance/exceptions/LogLists.h"
#include "attendance/exceptions/PunchCorrections.h"

#include <QSqlRecord>

using namespace attendance;
using core::DbDateTime;
using testsupport::Backend;

namespace {

DbDateTime at(const char *text)
{
    return *DbDateTime::parse(QString::fromLatin1(text));
}

// Ordered by Userid and then Checktime, so each dump compares as a fixed list; a column with no
// value reads back as "NULL" in it.
const QString kPunches = QStringLiteral(
    "SELECT Userid, Checktime, Checktype, Sensorid, WorkType, AttFlag, Checked FROM Checkinout ORDER BY Userid, Checktime");

} // namespace

class PunchCorrectionsTest : public ExceptionsDbTest {
protected:
    CollectiveCorrection lateAt(const char *corrected)
    {
        return {at("2026-03-02 08:00:00"), at("2026-03-02 10:00:00"), at(corrected), 0, "collective", "ADMIN"};
    }
    // Ids come back in ascending Logid order, that is, in the order the rows were written, so a
    // test can pass them as they are or reorder them.
    QList<qint64> logIds()
    {
        QList<qint64> ids;
        for (const QString &id : dump(QStringLiteral("SELECT Logid FROM CheckLog ORDER BY Logid")))
            ids << id.toLongLong();
        return ids;
    }
};

// Storing the same punch twice gives Stored, then Exists, and leaves one Checkinout row and one
// CheckLog row with OPFlag 1. The punch gets Checked 0, and the database fills in the log's DTime.
TEST_P(PunchCorrectionsTest, ForgottenPunchIsStoredWithItsLogRowOnce)
{
    const ForgottenPunch p{"1", at("2026-03-02 08:00:00"), 1, 3, "forgot", "ADMIN"};
    EXPECT_EQ(StoreForgottenPunch(db(), p), ForgottenPunchResult::Stored);
    EXPECT_EQ(StoreForgottenPunch(db(), p), ForgottenPunchResult::Exists);
    EXPECT_EQ(dump(kPunches), QStringList{"1|2026-03-02 08:00:00|1|NULL|3|0|0"});
    EXPECT_EQ(dump("SELECT Userid, Checktime, Checktype, OPFlag, Whys, OPname FROM CheckLog"),
              QStringList{"1|2026-03-02 08:00:00|1|1|forgot|ADMIN"});
    EXPECT_EQ(count("CheckLog", "DTime IS NOT NULL"), 1); // the database stamps the change
}

// The outcome counts people, not punches: 1 and 007 make 2. Person 007 has no punch in the range
// and still gets the corrected punch. Each replaced punch is logged with OPFlag 3 and each new
// punch with OPFlag 1. The new punch has Checked 1. Person 2 is not in the list and keeps his
// punch.
TEST_P(PunchCorrectionsTest, CollectiveLateReplacesTheRangeAndLogsEachChange)
{
    punch("1", "2026-03-02 07:59:59");
    punch("1", "2026-03-02 08:00:00", 0);
    punch("1", "2026-03-02 08:05:00", 0);
    punch("1", "2026-03-02 09:40:00", 2);
    punch("1", "2026-03-02 10:00:00", 1);
    punch("1", "2026-03-02 10:00:01", 1);
    punch("2", "2026-03-02 08:30:00", 4);
    const CollectiveOutcome outcome = CorrectCollectively(db(), {"1", "007"}, lateAt("2026-03-02 07:50:00"));
    EXPECT_EQ(outcome.corrected, 2);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_EQ(dump(kPunches), (QStringList{"007|2026-03-02 07:50:00|0|NULL|0|0|1", // no punches, still corrected
                                           "1|2026-03-02 07:50:00|0|NULL|0|0|1",
                                           "1|2026-03-02 07:59:59|0|1|0|0|0",
                                           "1|2026-03-02 10:00:01|1|1|0|0|0",
                                           "2|2026-03-02 08:30:00|4|1|0|0|0"}));
    EXPECT_EQ(dump("SELECT Userid, Checktime, Checktype, OPFlag FROM CheckLog ORDER BY Userid, OPFlag, Checktime"),
              (QStringList{"007|2026-03-02 07:50:00|0|1", "1|2026-03-02 07:50:00|0|1", "1|2026-03-02 08:00:00|0|3",
                           "1|2026-03-02 08:05:00|0|3", "1|2026-03-02 09:40:00|2|3", "1|2026-03-02 10:00:00|1|3"}));

    // With newStatus 1, the corrected punch at 17:00:00 gets Checktype 1; person 2's 08:30 punch
    // lies in the range and is the one replaced.
    CollectiveCorrection early = lateAt("2026-03-02 17:00:00");
    early.newStatus = 1;
    EXPECT_EQ(CorrectCollectively(db(), {"2"}, early).corrected, 1);
    EXPECT_EQ(count("Checkinout", "Userid = '2' AND Checktype = 1 AND Checktime = '2026-03-02 17:00:00'"), 1);
}

// Person 1 already has a punch at 07:50:00, the corrected second, outside the range. His
// correction therefore fails as a whole: his punches and log stay as before, and his id is listed
// in failed. Person 2 is still corrected, so corrected is 1.
TEST_P(PunchCorrectionsTest, PersonWhoseCorrectedPunchCollidesKeepsHisPunches)
{
    punch("1", "2026-03-02 08:05:00");
    punch("1", "2026-03-02 07:50:00", 5); // outside the range, at the corrected second
    punch("2", "2026-03-02 08:05:00");
    // Limits the dump to person 1 by adding a WHERE clause to the shared query.
    const QString his = QString(kPunches).replace("FROM Checkinout", "FROM Checkinout WHERE Userid = '1'");
    const QStringList before = dump(his);
    const CollectiveOutcome outcome = CorrectCollectively(db(), {"1", "2"}, lateAt("2026-03-02 07:50:00"));
    EXPECT_EQ(outcome.corrected, 1);
    EXPECT_EQ(outcome.failed, QStringList{"1"});
    EXPECT_EQ(dump(his), before);
    EXPECT_EQ(count("CheckLog", "Userid = '1'"), 0);
    EXPECT_EQ(count("Checkinout", "Userid = '2' AND Checked = 1"), 1);
}

// The correction writes three log rows: the two removed punches and the one added. Undoing all of
// them brings back Sensorid 7 and NULL, WorkType 4 and AttFlag 3 on both backends, and deletes
// each log row it used. Person 2's punch on 3 March is never touched.
TEST_P(PunchCorrectionsTest, RestoringACorrectionGivesThePunchesBackExactly)
{
    punch("1", "2026-03-02 08:05:00", 0, "7");
    punch("1", "2026-03-02 09:40:00", 2, "NULL");
    exec("UPDATE Checkinout SET WorkType = 4, AttFlag = 3 WHERE Checktime = '2026-03-02 08:05:00'");
    punch("2", "2026-03-03 08:00:00");
    const QStringList before = dump(kPunches);
    ASSERT_EQ(CorrectCollectively(db(), {"1"}, lateAt("2026-03-02 07:50:00")).corrected, 1);
    ASSERT_NE(dump(kPunches), before);

    const RestoreOutcome restored = RestoreEditLog(db(), logIds());
    EXPECT_EQ(restored.restored.size(), 3);
    EXPECT_TRUE(restored.failed.isEmpty());
    EXPECT_EQ(dump(kPunches), before);
    EXPECT_EQ(count("CheckLog"), 0); // undone once, gone
}

// Ids in Logid order: 0 is the removed 08:05, 1 is the added 07:50, 2 is the status change to type
// 6, 3 is kind 7. Passed as 2, 0, 1, 3: the change succeeds, the re-insert clashes with the type 9
// punch, and the added punch is deleted. Kind 7 has no undo, so its row stays. Only the rows that
// failed remain, with Checktype 0 and OPFlags 3 and 7.
TEST_P(PunchCorrectionsTest, AFailingUndoKeepsItsLogRow)
{
    punch("1", "2026-03-02 08:05:00");
    ASSERT_EQ(CorrectCollectively(db(), {"1"}, lateAt("2026-03-02 07:50:00")).corrected, 1);
    punch("1", "2026-03-02 08:05:00", 9); // the removed punch is back already: its re-insert fails
    exec("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag) VALUES ('1', '2026-03-02 07:50:00', 6, 2)");
    exec("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag) VALUES ('1', '2026-03-02 07:50:00', 0, 7)");
    const QList<qint64> ids = logIds(); // removed 08:05, added 07:50, changed 07:50, kind 7
    ASSERT_EQ(ids.size(), 4);
    // The status change is undone before the added punch goes; the removed punch and kind 7 fail.
    const RestoreOutcome outcome = RestoreEditLog(db(), {ids[2], ids[0], ids[1], ids[3]});
    EXPECT_EQ(outcome.failed.size(), 2);
    EXPECT_EQ(dump("SELECT Checktype, OPFlag FROM CheckLog ORDER BY Logid"), (QStringList{"0|3", "0|7"}));
    EXPECT_EQ(dump(kPunches), QStringList{"1|2026-03-02 08:05:00|9|1|0|0|0"});
}

// Undoing an OPFlag 2 row sets the punch's Checktype to the log row's value, here 4 to 0, and
// resets Checked to 0. The row is then gone, so a second undo over all ids restores nothing.
TEST_P(PunchCorrectionsTest, StatusChangeUndoClearsChecked)
{
    punch("1", "2026-03-02 08:05:00", 4);
    exec("UPDATE Checkinout SET Checked = 1");
    exec("INSERT INTO CheckLog (Userid, Checktime, Checktype, OPFlag) VALUES ('1', '2026-03-02 08:05:00', 0, 2)");
    EXPECT_EQ(RestoreEditLog(db(), logIds()).restored.size(), 1);
    EXPECT_EQ(dump(kPunches), QStringList{"1|2026-03-02 08:05:00|0|1|0|0|0"});
    EXPECT_EQ(RestoreEditLog(db(), logIds()).restored.size(), 0);
}

// Every test of the suite runs once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, PunchCorrectionsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
