// The record text export (bytes, marks, failures, the import round trip) and the clean-ups.

#include "ExceptionsFixture.h"
#include "attendance/exceptions/DataCleanup.h"
#include "attendance/exceptions/RecordTextExport.h"
#include "attendance/records/RecordImport.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace attendance;
using testsupport::Backend;
using Result = TextExportOutcome::Result;

// read returns the bytes "missing" when the file cannot be opened, so an absent file never equals
// an expected export.
class TextExportTest : public ExceptionsDbTest {
protected:
    QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    QTemporaryDir dir;
};

// Each line holds Userid, Checktime, Sensorid, Checktype, WorkType and AttFlag, separated by tabs
// and ended by CR LF. A NULL Sensorid becomes an empty field, as in "2026-03-01 08:01:00\t\t1".
// Exported rows are set to Exported = 1. With the option {true, {}}, the second call finds no
// unmarked row, returns NoRecord and leaves the file as it was.
TEST_P(TextExportTest, WritesTabSeparatedLinesThenMarksThem)
{
    punch("1", "2026-03-01 08:00:00", 0, "3");
    punch("007", "2026-03-01 08:01:00", 1, "NULL");
    exec("UPDATE Checkinout SET WorkType = 5, AttFlag = 128 WHERE Userid = '007'");
    const QString path = dir.filePath("out.txt");
    const QByteArray expected("1\t2026-03-01 08:00:00\t3\t0\t0\t0\r\n"
                              "007\t2026-03-01 08:01:00\t\t1\t5\t128\r\n");
    const TextExportOutcome first = ExportRecordText(db(), {true, {}}, path);
    EXPECT_EQ(first.result, Result::Written);
    EXPECT_EQ(first.lines, 2);
    EXPECT_EQ(read(path), expected);
    EXPECT_EQ(count("Checkinout", "Exported = 1"), 2);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.txt"}); // no temporary left

    // Nothing new: the file stays as it was.
    EXPECT_EQ(ExportRecordText(db(), {true, {}}, path).result, Result::NoRecord);
    EXPECT_EQ(read(path), expected);
}

// With {false, 1 March}, the bound is strictly after 2026-03-01 00:00:00. The 23:59:59 punch on 28
// February and the punch at exactly midnight are both left out, so 1 line is written.
TEST_P(TextExportTest, AfterADayStartsPastItsMidnight)
{
    punch("1", "2026-02-28 23:59:59");
    punch("1", "2026-03-01 00:00:00");
    punch("1", "2026-03-01 08:00:00");
    const QString path = dir.filePath("after.txt");
    EXPECT_EQ(ExportRecordText(db(), {false, QDate(2026, 3, 1)}, path).lines, 1);
    EXPECT_TRUE(read(path).startsWith("1\t2026-03-01 08:00:00\t"));
}

// A path inside folders that do not exist gives Failed with a non-empty error. A stop check that
// answers true gives Stopped and leaves no file at the path. Neither case marks any row as
// exported.
TEST_P(TextExportTest, AFailedOrStoppedWriteMarksNothing)
{
    punch("1", "2026-03-01 08:00:00");
    punch("2", "2026-03-01 08:00:00");
    const TextExportOutcome failed = ExportRecordText(db(), {true, {}}, dir.filePath("missing/folder/out.txt"));
    EXPECT_EQ(failed.result, Result::Failed);
    EXPECT_FALSE(failed.error.isEmpty());
    const QString path = dir.filePath("stopped.txt");
    const TextExportOutcome stopped = ExportRecordText(db(), {true, {}}, path, {{}, [] { return true; }});
    EXPECT_EQ(stopped.result, Result::Stopped);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(count("Checkinout", "Exported = 1"), 0);
}

// The three punches are exported, deleted and imported from the file again. The six exported
// columns must come back equal, Sensorid included, which shows the text format can be read back
// whole.
TEST_P(TextExportTest, TheImportReadsTheExportBack)
{
    punch("1", "2026-03-01 08:00:00", 0, "3");
    punch("2", "2026-03-01 17:30:00", 1, "4");
    punch("007", "2026-03-02 08:00:00", 5, "2");
    const QString punches = QStringLiteral("SELECT Userid, Checktime, Checktype, Sensorid, WorkType, AttFlag FROM "
                                           "Checkinout ORDER BY Userid, Checktime");
    const QStringList before = dump(punches);
    const QString path = dir.filePath("round.txt");
    ASSERT_EQ(ExportRecordText(db(), {true, {}}, path).lines, 3);
    exec("DELETE FROM Checkinout");
    const ImportOutcome imported = ImportRecordFile(db(), path, {"u", "d", "i"}, {});
    EXPECT_EQ(imported.ImportedCount, 3) << imported.error.toStdString();
    EXPECT_EQ(dump(punches), before);
}

// The cutoff must lie at least 30 days before today. On 31 March, 1 March (29 days back) is
// refused, while 30 and 31 days back are allowed, and an invalid date is refused.
TEST(CleanupCutoff, MustLieThirtyDaysBack)
{
    const QDate today(2026, 3, 31);
    EXPECT_FALSE(CleanupCutoffAllowed(today, today.addDays(-29)));
    EXPECT_TRUE(CleanupCutoffAllowed(today, today.addDays(-30)));
    EXPECT_TRUE(CleanupCutoffAllowed(today, today.addDays(-31)));
    EXPECT_FALSE(CleanupCutoffAllowed(today, QDate()));
}

// The 1 January 2024 cutoff keeps that day: only rows dated before it are deleted. Punch, log and
// OPLog rows at 23:59:59 or earlier on 31 December go, while the midnight and later rows stay. A
// Usershift row ending on 31 December goes, and one ending on 1 January stays. Progress reports
// steps 1 to 4 in order, and an empty string means no error.
TEST_P(TextExportTest, CleanUpKeepsTheCutoffDay)
{
    punch("1", "2023-12-31 23:59:59");
    punch("1", "2024-01-01 00:00:00");
    exec("INSERT INTO CheckLog (Userid, Checktime, OPFlag) VALUES ('1', '2023-12-31 10:00:00', 1), "
         "('1', '2024-01-01 10:00:00', 1)");
    exec("INSERT INTO Usershift (Userid, Schid, BeginDate, EndDate) VALUES ('1', 1, '2023-01-01', '2023-12-31'), "
         "('1', 2, '2023-01-01', '2024-01-01')");
    exec("INSERT INTO UserTempshift (Userid, Timeid, Workdate) VALUES ('1', 1, '2023-12-31'), ('1', 1, '2024-01-01')");
    exec("INSERT INTO OPLog (OPid, OPlog, Optime) VALUES (1, 'old', '2023-12-31 23:00:00'), (1, 'new', '2024-01-01 00:00:00')");
    std::vector<int> steps;
    EXPECT_EQ(CleanUpBefore(db(), QDate(2024, 1, 1), [&](int step) { steps.push_back(step); }), QString());
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(dump("SELECT Checktime FROM Checkinout"), QStringList{"2024-01-01 00:00:00"});
    EXPECT_EQ(dump("SELECT Checktime FROM CheckLog"), QStringList{"2024-01-01 10:00:00"});
    EXPECT_EQ(dump("SELECT Schid FROM Usershift"), QStringList{"2"});
    EXPECT_EQ(dump("SELECT Workdate FROM UserTempshift"), QStringList{"2024-01-01"});
    EXPECT_EQ(dump("SELECT OPlog FROM OPLog"), QStringList{"new"});
}

// For 1 to 31 March, AttFlag 128 punches from 1 March 00:00:00 up to 1 April 00:00:00 inclusive
// are deleted, which removes 2. The punches at 23:59:59 on 28 February and at 00:00:01 on 1 April
// stay. Person 2's punch has another AttFlag and stays too.
TEST_P(TextExportTest, InvalidPunchesGoUpToTheMidnightAfterTheRange)
{
    punch("1", "2026-02-28 23:59:59");
    punch("1", "2026-03-01 00:00:00");
    punch("1", "2026-04-01 00:00:00");
    punch("1", "2026-04-01 00:00:01");
    punch("2", "2026-03-10 08:00:00");
    exec("UPDATE Checkinout SET AttFlag = 128 WHERE Userid = '1'");
    EXPECT_EQ(DeleteInvalidPunches(db(), QDate(2026, 3, 1), QDate(2026, 3, 31)), 2);
    EXPECT_EQ(dump("SELECT Userid, Checktime FROM Checkinout ORDER BY Checktime"),
              (QStringList{"1|2026-02-28 23:59:59", "2|2026-03-10 08:00:00", "1|2026-04-01 00:00:01"}));
}

// Each export test runs on both backends.
INSTANTIATE_TEST_SUITE_P(Backends, TextExportTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
