// Saving the results into the result tables, on SQLite and PostgreSQL: every row written over
// the stored row of its full key or added, ids kept exactly, Stop and failures per pass.

#include "attendance/results/ResultSave.h"
#include "core/language/LanguageTexts.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Progress that asks to stop after a number of rows.
class CountingProgress : public core::SilentJobProgress {
public:
    // A negative value, the default, never asks to stop; zero or more makes stopRequested answer
    // true from the call whose count reaches it.
    int stopAfterChecks = -1;
    // Counts only while a limit is set. With stopAfterChecks = 1 the first call sees 0 >= 1 and
    // answers false, and the second sees 1 >= 1 and answers true, so one row is written before
    // Stop.
    bool stopRequested() const override { return stopAfterChecks >= 0 && m_checks++ >= stopAfterChecks; }

private:
    // Mutable because stopRequested is const yet must count its own calls.
    mutable int m_checks = 0;
};

// Builds a punch row with fixed values in every other column, so a saved row can be checked
// against one expected string.
attendance::TMemRecordRow punch(const char *userid, const char *time, const char *plan = "")
{
    attendance::TMemRecordRow r;
    r.Userid = QString::fromLatin1(userid);
    r.Uid = r.Userid.toDouble();
    r.UidS = QString::number(r.Uid);
    r.Ucode = r.Userid;
    r.Checktime = QString::fromLatin1(time);
    r.Utype = 1;
    r.Utypename = QStringLiteral("Out");
    r.Sensorid = 3;
    r.Disposeplan = QString::fromLatin1(plan);
    r.Checked = true;
    r.ULogid = QStringLiteral("42");
    return r;
}

// A shift row for the given day whose start is that day at 09:00, with every other column fixed.
attendance::TMemUClassRow shift(const char *userid, const char *day)
{
    attendance::TMemUClassRow r;
    r.Userid = QString::fromLatin1(userid);
    r.Uid = r.Userid.toDouble();
    r.UDate = QString::fromLatin1(day);
    r.TimeName = QStringLiteral("Day");
    r.OnTime = QString::fromLatin1(day) + QStringLiteral(" 09:00");
    r.Workday = 1.5;
    r.WorkLong = 480;
    r.TLate = QStringLiteral("00:05:00");
    r.IsNoOut = true;
    r.AbnorFlag = 2;
    r.AWorktime = QStringLiteral("07:55:00");
    return r;
}

attendance::TMemAbnorRow interval(const char *userid, const char *begin)
{
    attendance::TMemAbnorRow r;
    r.Userid = QString::fromLatin1(userid);
    r.Uid = r.Userid.toDouble();
    r.Begintime = QString::fromLatin1(begin);
    r.Endtime = QStringLiteral("2024-03-31 18:00:00");
    r.Abnorshow = QStringLiteral("Sick");
    r.Workday = 0.5;
    r.Remark = QStringLiteral("doctor");
    return r;
}

class ResultSaveTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        // The language is set before SaveTexts::load, so the texts are loaded under a known
        // language setting.
        core::setCurrentLanguage(QString());
        texts = SaveTexts::load();
    }
    // Runs a query and joins each result row's cells with '|', so a whole row compares as one
    // string. A failing query records a test failure and gives an empty list.
    QStringList rows(const QString &sql)
    {
        QSqlQuery q(s->db());
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.record().count(); ++c)
                cells << q.value(c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    SaveTexts texts;
};

} // namespace

TEST_P(ResultSaveTest, SavingTwiceOverwritesByTheFullKeyAndKeepsExactIds)
{
    // Rows 0 and 1 share Uid 123 and Checktime but differ in Userid, so keeping the text ids must
    // keep them as two stored rows.
    SavedResults results;
    results.records = {punch("00123", "2024-03-04 08:00:00"), punch("123", "2024-03-04 08:00:00"),
                       punch("123", "2024-02-29 18:00:00")}; // before the range: stored by an earlier save too
    results.shifts = {shift("00123", "2024-03-04")};
    results.intervals = {interval("00123", "2024-02-28 09:00:00")};
    core::SilentJobProgress progress;
    ASSERT_EQ(saveResults(s->db(), results, texts, progress).outcome, SaveOutcome::Completed);

    // Changed values in every table show whether the second save replaces the stored rows or adds
    // new ones.
    results.records[0].Disposeplan = QStringLiteral("Delete");
    results.records[2].Errorshow = QStringLiteral("again");
    results.shifts[0].TLate.clear();
    results.intervals[0].Remark = QStringLiteral("again");
    // The same results object is saved again, so each row meets the row stored for it by the first
    // save.
    const SaveReport second = saveResults(s->db(), results, texts, progress);
    ASSERT_EQ(second.outcome, SaveOutcome::Completed) << second.error.toStdString();

    // Three rows, not six: each row of the second save replaced its match. "00123" sorts before
    // "123" as text.
    EXPECT_EQ(rows(QStringLiteral("Select uid, Checktime, Ucode, Utype, Utypename, Sensorid, Disposeplan, Errorshow, Checked, "
                                  "ULogid from Z_MemRecord order by uid, Checktime")),
              (QStringList{QStringLiteral("00123|2024-03-04 08:00:00|00123|1|Out|3|Delete||1|42"),
                           QStringLiteral("123|2024-02-29 18:00:00|123|1|Out|3||again|1|42"),
                           QStringLiteral("123|2024-03-04 08:00:00|123|1|Out|3|||1|42")}));
    // TLate is empty now, so the cleared value was written over the stored one.
    EXPECT_EQ(rows(QStringLiteral("Select uid, Udate, TimeName, OnTime, Workday, WorkLong, TLate, IsNoOut, AbnorFlag, AWorktime "
                                  "from Z_MemUClass")),
              QStringList{QStringLiteral("00123|2024-03-04|Day|2024-03-04 09:00|1.5|480||1|2|07:55:00")});
    EXPECT_EQ(rows(QStringLiteral("Select uid, Begintime, Endtime, Abnorshow, Workday, Remark from Z_MemAbnor")),
              QStringList{QStringLiteral("00123|2024-02-28 09:00:00|2024-03-31 18:00:00|Sick|0.5|again")});
}

TEST_P(ResultSaveTest, StopInTheFirstPassKeepsItsRowsAndSkipsTheOthers)
{
    SavedResults results;
    results.records = {punch("1", "2024-03-04 08:00:00"), punch("1", "2024-03-04 18:00:00")};
    results.shifts = {shift("1", "2024-03-04")};
    results.intervals = {interval("1", "2024-03-04 10:00:00")};
    CountingProgress progress;
    progress.stopAfterChecks = 1; // after the first row
    // Records are saved in a pass of their own. Stop ends that pass after its first row, and the
    // shift and interval passes do not run.
    EXPECT_EQ(saveResults(s->db(), results, texts, progress).outcome, SaveOutcome::Stopped);
    EXPECT_EQ(rows(QStringLiteral("Select Checktime from Z_MemRecord")), QStringList{QStringLiteral("2024-03-04 08:00:00")});
    EXPECT_TRUE(rows(QStringLiteral("Select uid from Z_MemUClass")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("Select uid from Z_MemAbnor")).isEmpty());
}

TEST_P(ResultSaveTest, AFailingPassIsRolledBackAndNamesItsCause)
{
    SavedResults results;
    results.records = {punch("1", "2024-03-04 08:00:00")};
    results.shifts = {shift("1", "2024-03-04"), shift("2", "2024-03-04")};
    // The empty TimeName is what the trigger or constraint added below refuses.
    results.shifts[1].TimeName.clear();
    QSqlQuery q(s->db());
    // Both databases refuse the second shift row.
    const QString check = s->backend() == Backend::Sqlite
                              ? QStringLiteral("Create trigger refuse before insert on Z_MemUClass when new.TimeName = '' "
                                               "begin select raise(abort, 'no period'); end")
                              : QStringLiteral("Alter table Z_MemUClass add constraint refuse check (TimeName <> '')");
    ASSERT_TRUE(q.exec(check)) << q.lastError().text().toStdString();
    core::SilentJobProgress progress;
    const SaveReport report = saveResults(s->db(), results, texts, progress);
    EXPECT_EQ(report.outcome, SaveOutcome::Failed);
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_EQ(rows(QStringLiteral("Select uid from Z_MemRecord")), QStringList{QStringLiteral("1")}); // its own pass
    // Empty although the first shift row is valid: the failure rolls back the whole shift pass,
    // and the interval pass does not run after it.
    EXPECT_TRUE(rows(QStringLiteral("Select uid from Z_MemUClass")).isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("Select uid from Z_MemAbnor")).isEmpty());
}

TEST(ResultSaveLog, TheLogLineNamesTheDayAfterTheRange)
{
    // The upper bound written is the day after the range end, so 2024-01-31 shows as 2024-02-01.
    EXPECT_EQ(saveLogLine(QStringLiteral("保存考勤统计结果"), QDate(2024, 1, 1), QDate(2024, 1, 31)),
              QStringLiteral("保存考勤统计结果 [2024-01-01 - 2024-02-01]"));
    // A non-empty first text is kept as the saved id; with an empty first text the second one is
    // used.
    EXPECT_EQ(savedUid(QStringLiteral("00123"), QStringLiteral("123"), 123), QStringLiteral("00123"));
    EXPECT_EQ(savedUid(QString(), QStringLiteral("123"), 123), QStringLiteral("123"));
}

// Each parameterised test above runs once per backend, with instance names from BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, ResultSaveTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
