// The record import: cutting a line, and whole files into Checkinout on SQLite and PostgreSQL.

#include "attendance/records/RecordImport.h"
#include "core/language/LanguageTexts.h"
#include "support/SchemaDatabase.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

// Each case pairs one raw line with the six fields CutImportLine gives back, compared as a whole
// ImportFields value.
TEST(CutImportLine, FollowsTheFieldCount)
{
    struct Case {
        const char *line;
        ImportFields expected;
    };
    // Traced by field count: a lone "1" lands in the fourth slot with "0" in the third, fifth and
    // sixth; two fields fill the first and fourth; an empty third field still becomes "0"; five
    // fields leave the fifth empty and put the last one in the sixth; past six fields, the rest of
    // the line, tab included, stays in the sixth.
    const std::vector<Case> cases = {
        {"1", {"", "", "0", "1", "0", "0"}},
        {"7\t1", {"7", "", "0", "1", "0", "0"}},
        {"7\tT\t1", {"7", "T", "0", "1", "0", "0"}},
        {"7\tT\t\t1", {"7", "T", "0", "1", "0", "0"}},
        {"7\tT\t3\t1", {"7", "T", "3", "1", "0", "0"}},
        {"7\tT\t3\t1\t9", {"7", "T", "3", "1", "", "9"}},
        {"7\tT\t3\t1\t5\t9", {"7", "T", "3", "1", "5", "9"}},
        {"7\tT\t3\t1\t5\t9\t8", {"7", "T", "3", "1", "5", "9\t8"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CutImportLine(QString::fromUtf8(c.line)), c.expected) << c.line;
}

namespace {

// Each test gets a fresh schema database on its backend holding persons '1' and '2' only, so any
// other id in a line is unknown.
class RecordImportTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 1), ('2', 'Two', 1)"));
    }
    // Writes the bytes to in.txt in the temporary directory and imports it with three short
    // prefixes, so each memo entry is a prefix followed by the raw line; memo lines and the last
    // progress count are kept in the fixture.
    ImportOutcome import(const QByteArray &content)
    {
        QFile file(dir.filePath("in.txt"));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing before the import flushes the written bytes, since ImportRecordFile opens the
        // file again by its name.
        file.close();
        ImportCallbacks callbacks;
        callbacks.memo = [this](const QString &line) { memo << line; };
        callbacks.progress = [this](int n) { lastProgress = n; };
        return ImportRecordFile(s->db(), file.fileName(), {"unknown:", "duplicate:", "invalid:"}, callbacks);
    }
    // A failed statement or a missing row gives -1, which no expected count equals.
    int count(const QString &where = "1=1")
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        q.exec("SELECT COUNT(*) FROM Checkinout WHERE " + where);
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    QTemporaryDir dir;
    QStringList memo;
    int lastProgress = 0;
};

} // namespace

TEST_P(RecordImportTest, BadLinesAreReportedByTheirReasonAndNotStored)
{
    // Ten lines, one of them blank: a good six-field line, an exact repeat of its person and time
    // with four fields, an unregistered person 9, a slashed date, a letter where a number belongs,
    // a quoted id, seven fields, two fields, and a good line with empty third and fifth fields.
    const ImportOutcome outcome = import("1\t2026-03-01 08:00:00\t3\t0\t5\t1\r\n"
                                         "\r\n"
                                         "1\t2026-03-01 08:00:00\t3\t0\r\n"
                                         "9\t2026-03-01 08:00:00\t3\t0\r\n"
                                         "2\t2026/03/01 08:00:00\t3\t0\r\n"
                                         "2\t2026-03-01 08:00:00\tx\t0\r\n"
                                         "1' OR '1'='1\t2026-03-01 09:00:00\t3\t0\r\n"
                                         "2\t2026-03-01 08:00:00\t1\t0\t5\t9\t8\r\n"
                                         "2\t0\r\n"
                                         "2\t2026-03-01 08:00:00\t\t1\t\t16\n");
    EXPECT_EQ(outcome.ImportTotal, 9); // the blank line is skipped, the rest still read
    EXPECT_EQ(outcome.ImportedCount, 2);
    EXPECT_TRUE(outcome.error.isEmpty());
    // The duplicate is listed last although it is the third line of the file, while the other
    // reasons keep the file's order.
    EXPECT_EQ(memo, (QStringList{"unknown:9\t2026-03-01 08:00:00\t3\t0",
                                 "invalid:2\t2026/03/01 08:00:00\t3\t0",
                                 "invalid:2\t2026-03-01 08:00:00\tx\t0",
                                 "invalid:1' OR '1'='1\t2026-03-01 09:00:00\t3\t0",
                                 "invalid:2\t2026-03-01 08:00:00\t1\t0\t5\t9\t8",
                                 "invalid:2\t0",
                                 "duplicate:1\t2026-03-01 08:00:00\t3\t0"}));
    EXPECT_EQ(count(), 2);
    // The last line's empty third field is stored as Sensorid 0, next to Checktype 1 and AttFlag
    // 16.
    EXPECT_EQ(count("Userid = '2' AND Sensorid = 0 AND Checktype = 1 AND AttFlag = 16"), 1);
    // The six-field first line keeps its third, fifth and sixth fields as Sensorid 3, WorkType 5
    // and AttFlag 1.
    EXPECT_EQ(count("Userid = '1' AND Sensorid = 3 AND WorkType = 5 AND AttFlag = 1"), 1);
    // RecordExists matches the time to the second, and the quoted id was never stored, so it finds
    // nothing.
    EXPECT_TRUE(RecordExists(s->db(), "1", "2026-03-01 08:00:00"));
    EXPECT_FALSE(RecordExists(s->db(), "1", "2026-03-01 08:00:01"));
    EXPECT_FALSE(RecordExists(s->db(), "1' OR '1'='1", "2026-03-01 08:00:00"));
}

TEST_P(RecordImportTest, ManyGoodLinesAreAllStored)
{
    QByteArray content;
    // Person alternates 1 and 2, the day is 1 + i/100, the hour i%24 and the minute i%60, so no
    // person repeats a time: i=0 gives 1 at 03-01 00:00, i=125 gives 2 at 03-02 05:05.
    for (int i = 0; i < 250; ++i)
        content += QStringLiteral("%1\t2026-03-%2 %3:%4:00\t1\t0\r\n")
                       .arg(1 + i % 2)
                       .arg(1 + i / 100, 2, 10, QLatin1Char('0'))
                       .arg(i % 24, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'))
                       .toLatin1();
    const ImportOutcome outcome = import(content);
    EXPECT_EQ(outcome.ImportTotal, 250);
    EXPECT_EQ(outcome.ImportedCount, 250);
    // The last progress call reports all 250 lines read.
    EXPECT_EQ(lastProgress, 250);
    EXPECT_TRUE(memo.isEmpty()) << memo.join('\n').toStdString();
    EXPECT_EQ(count(), 250);
}

TEST_P(RecordImportTest, StopEndsAfterTheLineInHandAndAMissingFileIsAnError)
{
    QFile file(dir.filePath("in.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1\t2026-03-01 08:00:00\t1\t0\n1\t2026-03-01 09:00:00\t1\t0\n");
    file.close();
    ImportCallbacks callbacks;
    int read = 0;
    callbacks.progress = [&](int n) { read = n; };
    // Stop is asked for once progress has reported a line, so the import ends after the first
    // line, as ImportTotal 1 shows.
    callbacks.stopRequested = [&] { return read >= 1; };
    const ImportOutcome stopped = ImportRecordFile(s->db(), file.fileName(), currentImportTexts(), callbacks);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.ImportTotal, 1);
    EXPECT_EQ(count(), 1); // what was read before Stop is stored

    // Empty callbacks are accepted; a file that cannot be opened ends with a non-empty error
    // instead of a count.
    const ImportOutcome missing = ImportRecordFile(s->db(), dir.filePath("none.txt"), currentImportTexts(), {});
    EXPECT_FALSE(missing.error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordImportTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
