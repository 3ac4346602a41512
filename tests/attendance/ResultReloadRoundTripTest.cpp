// A month evaluated, saved and reloaded, on SQLite and PostgreSQL: every result table the pages
// and the reports read comes back column by column as the run left it, month datasets included;
// a range of more than 30 days reloads without them.

#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/results/ResultReload.h"
#include "attendance/results/ResultSave.h"
#include "core/jobs/JobProgress.h"
#include "core/language/LanguageTexts.h"
#include "StatScenario.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// A table's rows as texts of every field but the skipped ones (numbered rows, unsaved breaks).
QStringList rowsOf(const platform::AbstractMemTable &table, const QStringList &skipped = {})
{
    // Each row becomes one string of "name=value" pairs joined by '|', in field order, so
    // comparing two lists checks the row order and every kept value at once.
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < table.fieldCount(); ++f) {
            const QString name = table.fieldDef(f).name;
            // Lsh is dropped from every table, whatever `skipped` holds, so no comparison depends
            // on it.
            if (name != QLatin1String("Lsh") && !skipped.contains(name))
                cells << name + QLatin1Char('=') + table.value(r, f).toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Each backend gets its own fixture. SetUp fills a fresh schema with one May of data, runAndSave
// fills `run`, and reload fills `reloaded`. The tests compare those two table sets.
class ResultReloadRoundTripTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
        // personnel::BasePar is shared global state. These overtime values are set before each
        // test and never restored here.
        personnel::BasePar.Isovertime = true;
        personnel::BasePar.Overtime = 30;
        personnel::BasePar.FOvertime = 2;
        // Zero and One are scheduled (ClassFlag 1). Free has ClassFlag 0 and no Usershift row.
        exec("Insert into Userinfo (Userid, Name, Deptid, ClassFlag, Isovertime, Isrest) values "
             "('0001', 'Zero', 1, 1, 1, 0), ('1', 'One', 1, 1, 1, 0), ('2', 'Free', 1, 0, 0, 0)");
        // Day runs from 09:00 to 18:00. Check-in is taken from 07:00 to 12:00 and check-out from
        // 17:00 to 23:00, with 5 minutes allowed either way and 480 minutes of work.
        exec("Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
             "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
             "(1, 'Day', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 5, 5, 1, 480, 1, 1)");
        exec("Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Week', 1, 1)");
        // One Schtime row for each of days 1 to 5 of the one-week cycle.
        for (int wd = 1; wd <= 5; ++wd)
            exec("Insert into Schtime (Schid, BeginDay, Timeid) values (1, ?, 1)", {wd});
        exec("Insert into Usershift (Userid, Schid, BeginDate, EndDate) values "
             "('0001', 1, '2024-01-01', '2099-12-31'), ('1', 1, '2024-01-01', '2099-12-31')");
        exec("Insert into Holiday (Name, BDate, Days) values ('H', '2024-05-01 00:00:00', 0)");
        exec("Insert into LeaveClass (Classid, Classname, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas, "
             "IsLeave) values (1, 'Sick', 1, 0.5, 0, 0, 0, 'S', 1)");
        exec("Insert into WorkCode (workid, workname, Units, MinUnit, SRControl, ISaddup, IsTimes) values "
             "('7', 'Assembly', 1, 0.5, 0, 0, 0)");
        // Zero has two leaves: two sick hours inside the 6 May shift, and a whole 8 May under
        // LeaveClassid 0, which has no LeaveClass row.
        exec("Insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) values "
             "('0001', '2024-05-06 10:00:00', '2024-05-06 12:00:00', 1, 'doctor'), "
             "('0001', '2024-05-08 00:00:00', '2024-05-08 23:00:00', 0, 'fair')");
        // Zero: on time but for a late 13 May and an early 14 May, overtime on the holiday and on
        // 6 May, absent on 9 May. One, with the same schedule, only punches on 2 May.
        for (int d = 1; d <= 31; ++d) {
            // Weekends carry no punches, and weekdayOf gives 0 and 6 for them. 8 May is covered by
            // the leave, and 9 May is left empty to make an absence.
            const int wd = weekdayOf(dayFromCivil(2024, 5, d));
            if (wd == 0 || wd == 6 || d == 8 || d == 9)
                continue;
            const QString day = QStringLiteral("2024-05-%1 ").arg(d, 2, 10, QLatin1Char('0'));
            // 13 May's check-in at 09:40 is 40 minutes past 09:00, well beyond the 5 allowed;
            // every other day checks in at 08:55.
            punch("0001", day + (d == 13 ? QStringLiteral("09:40:00") : QStringLiteral("08:55:00")), 0);
            // 1 May (the holiday) ends at 19:00 and 6 May at 19:30, 90 minutes past 18:00. 14 May
            // ends at 17:10, 50 minutes early. Every other day ends at 18:02.
            punch("0001", day + (d == 1    ? QStringLiteral("19:00:00")
                                 : d == 6  ? QStringLiteral("19:30:00")
                                 : d == 14 ? QStringLiteral("17:10:00")
                                           : QStringLiteral("18:02:00")),
                  1);
        }
        // One's only punches, on 2 May.
        punch("1", QStringLiteral("2024-05-02 08:50:00"), 0);
        punch("1", QStringLiteral("2024-05-02 18:10:00"), 1);
        // Free works without schedule, on a work code.
        punch("2", QStringLiteral("2024-05-03 08:00:00"), 0, 7);
        punch("2", QStringLiteral("2024-05-03 17:00:00"), 1);
    }

    // Values bind in order, one per '?'. A failing ASSERT here returns only from this helper, not
    // from SetUp or the test, but the test is still marked failed.
    void exec(const char *sql, const QVariantList &values = {})
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QString::fromLatin1(sql))) << sql;
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql << " " << q.lastError().text().toStdString();
    }
    // This fixture uses type 0 for check-in and 1 for check-out.
    void punch(const char *userid, const QString &time, int type, int workType = 0)
    {
        exec("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid, WorkType) values (?, ?, ?, 1, ?)",
             {QString::fromLatin1(userid), time, type, workType});
    }
    // The request spans all 31 days of May. Department ids 0 and 1 take in everyone, since all
    // three people are in department 1.
    StatRunRequest may() const
    {
        StatRunRequest request;
        request.from = QDate(2024, 5, 1);
        request.to = QDate(2024, 5, 31);
        request.departmentIds = {0, 1};
        return request;
    }
    // The month evaluated and saved; the run's tables stay in `run`.
    void runAndSave()
    {
        // The run fills `run`'s tables; of these, only MemRecord2, MemUClass and MemAbnor are
        // saved. Every other table the test compares must be rebuilt from those three on reload.
        SqlAttendanceRepository repo(s->db());
        StatisticsRun command(repo, run.tables());
        core::SilentJobProgress progress;
        ASSERT_EQ(command.execute(may(), progress), StatisticsRun::Outcome::Completed) << command.failure().toStdString();
        const ResultTables t = run.tables();
        const SavedResults rows{t.MemRecord2->allRows().toVector(), t.MemUClass->allRows().toVector(),
                                t.MemAbnor->allRows().toVector()};
        // SaveTexts::load runs after SetUp's language call, so its texts follow that setting.
        ASSERT_EQ(saveResults(s->db(), rows, SaveTexts::load(), progress).outcome, SaveOutcome::Completed);
    }
    // Reloading writes into `reloaded`, never into `run`, so each comparison sets two
    // independently built table sets side by side.
    ReloadResult reload(const StatRunRequest &request)
    {
        core::SilentJobProgress progress;
        return reloadResults(s->db(), request, StatRunSnapshot::take(), reloaded.tables(), progress);
    }

    enginetest::StatScenario params; // rules in minutes, overtime caps, statuses
    std::unique_ptr<testsupport::SchemaDatabase> s;
    ResultTableSet run, reloaded;
};

} // namespace

TEST_P(ResultReloadRoundTripTest, EveryResultTableComesBackAsTheRunLeftIt)
{
    runAndSave();
    const ReloadResult result = reload(may());
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
    // Zero, One and Free, Free counted although unscheduled.
    EXPECT_EQ(result.people, 3);
    EXPECT_TRUE(reloadNotesText(result.notes).isEmpty()) << reloadNotesText(result.notes).toStdString();

    const ResultTables before = run.tables(), after = reloaded.tables();
    // MemDay has a row only for the two scheduled people, while MemDayHour also has Free's.
    ASSERT_EQ(before.MemDay->rowCount(), 2) << "the fixture fills the month sheet of the scheduled people";
    ASSERT_EQ(before.MemDayHour->rowCount(), 3);
    ASSERT_GT(before.MemAbnor->rowCount(), 0);
    ASSERT_GT(before.MemDayList2->rowCount(), 0);

    EXPECT_EQ(rowsOf(*after.MemRecord2), rowsOf(*before.MemRecord2));
    EXPECT_EQ(rowsOf(*after.MemRec2), rowsOf(*before.MemRec2));
    // Breaks are not saved.
    EXPECT_EQ(rowsOf(*after.MemUClass, {QStringLiteral("gbreaktime")}), rowsOf(*before.MemUClass, {QStringLiteral("gbreaktime")}));
    EXPECT_EQ(rowsOf(*after.MemAbnor), rowsOf(*before.MemAbnor));
    // The totals are computed from the stored rows; three of Zero's differ from the run's by rule:
    // the run takes the two sick hours of a worked shift off the worked hours, and counts the day
    // on a business trip as attended and not in its period's column; the stored rows show neither.
    const QStringList byRule{QStringLiteral("Worktime"), QStringLiteral("Attrate"), QStringLiteral("Day")};
    // These three columns are left out of the whole-row comparison and checked one by one below.
    EXPECT_EQ(rowsOf(*after.MemStat, byRule), rowsOf(*before.MemStat, byRule));
    ASSERT_EQ(after.MemStat->rowCount(), 3);
    EXPECT_EQ(after.MemStat->value(0, QStringLiteral("UidS")).toString(), QStringLiteral("0001"));
    // Zero's row 0 regains the two sick hours of 6 May.
    EXPECT_DOUBLE_EQ(after.MemStat->value(0, StatWorktime).toDouble(), before.MemStat->value(0, StatWorktime).toDouble() + 2);
    // 20 / 23 = 0.8696, which the stored totals show as 87.
    EXPECT_DOUBLE_EQ(after.MemStat->value(0, StatAttrate).toDouble(), 87); // 20 of 23 days
    EXPECT_EQ(after.MemStat->value(0, QStringLiteral("Day")).toInt(), before.MemStat->value(0, QStringLiteral("Day")).toInt() + 1);
    // One and Free (rows 1 and 2) must match the run even in the three columns skipped above.
    for (int row = 1; row < 3; ++row)
        for (const QString &column : byRule)
            EXPECT_EQ(after.MemStat->value(row, column), before.MemStat->value(row, column)) << row << column.toStdString();
    EXPECT_EQ(rowsOf(*after.MemDay), rowsOf(*before.MemDay));
    EXPECT_EQ(rowsOf(*after.MemDayHour), rowsOf(*before.MemDayHour));
    EXPECT_EQ(rowsOf(*after.MemDayList2), rowsOf(*before.MemDayList2));
}

TEST_P(ResultReloadRoundTripTest, ALongRangeReloadsWithoutTheMonthDatasets)
{
    runAndSave();
    StatRunRequest request = may();
    // 30 April to 31 May is 32 days, past the 30-day limit. The month datasets stay empty, while
    // shifts and totals still reload.
    request.from = QDate(2024, 4, 30); // 32 days
    const ReloadResult result = reload(request);
    ASSERT_EQ(result.outcome, StatisticsRun::Outcome::Completed) << result.failure.toStdString();
    const ResultTables after = reloaded.tables();
    EXPECT_EQ(after.MemDay->rowCount(), 0);
    EXPECT_EQ(after.MemDayHour->rowCount(), 0);
    EXPECT_EQ(after.MemDayList2->rowCount(), 0);
    // The saved shifts are all in May, so the longer range brings back the same count.
    EXPECT_EQ(after.MemUClass->rowCount(), run.tables().MemUClass->rowCount());
    EXPECT_EQ(after.MemStat->rowCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, ResultReloadRoundTripTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
