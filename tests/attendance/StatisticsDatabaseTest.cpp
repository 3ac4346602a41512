// A statistics run over a month read from the database: SQLite and PostgreSQL give the same
// totals, in MemStat and in the database table MemStat; and the run as a job on the worker's own
// connection, its tables handed over at the end.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsJob.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/jobs/JobProgress.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "StatScenario.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using namespace attendance;
using testsupport::Backend;

namespace {

// Each test runs once per backend listed at the end of the file, on a fresh schema database built
// in SetUp.
class StatisticsDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        // The schema database must have opened; if it did not, its error text is printed.
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        // An empty language, so the texts the run writes do not depend on a language left by an
        // earlier test.
        core::setCurrentLanguage(QString());
    }
    // Prepares the statement and binds the values in order to its question marks. An ASSERT here
    // only returns from this helper, yet the test still fails.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString() << " " << q.lastError().text().toStdString();
    }
    // Inserts one punch on sensor 1. The tests use Checktype 0 for the morning punch and 1 for the
    // evening one; workType names a WorkCode row.
    void punch(const char *userid, const QString &time, int type, int workType = 0)
    {
        exec(QStringLiteral("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid, WorkType) values (?, ?, ?, 1, ?)"),
             {QString::fromLatin1(userid), time, type, workType});
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

} // namespace

TEST_P(StatisticsDatabaseTest, AMonthGivesTheSameTotalsOnEitherDatabase)
{
    enginetest::StatScenario params; // rules in minutes, overtime caps, statuses
    personnel::BasePar.Isovertime = true;
    personnel::BasePar.Overtime = 30;
    personnel::BasePar.WOvertime = 1;
    personnel::BasePar.FOvertime = 2;

    // Only One gets a shift, through Usershift below. Two has no schedule, so only the work code
    // can give Two any time.
    exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid, ClassFlag, Isovertime, Isrest) values "
                        "('1', 'One', 1, 1, 1, 0), ('2', 'Two', 1, 0, 0, 0)"));
    // A single 09:00 to 18:00 period worth 480 minutes. Both punches are required, and the in and
    // out windows are 07:00 to 12:00 and 17:00 to 23:00.
    exec(QStringLiteral("Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
                        "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
                        "(1, 'Day', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 5, 5, 1, 480, 1, 1)"));
    exec(QStringLiteral("Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Week', 1, 1)"));
    // BeginDay 1 to 5 puts the Day period on each weekday of the one-unit cycle.
    for (int wd = 1; wd <= 5; ++wd)
        exec(QStringLiteral("Insert into Schtime (Schid, BeginDay, Timeid) values (1, ?, 1)"), {wd});
    exec(QStringLiteral("Insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('1', 1, '2024-01-01', '2099-12-31')"));
    exec(QStringLiteral("Insert into Holiday (Name, BDate, Days) values ('H', '2024-05-01 00:00:00', 0)"));
    exec(QStringLiteral("Insert into LeaveClass (Classid, Classname, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas, "
                        "IsLeave) values (1, 'Sick', 1, 0.5, 0, 0, 0, 'S', 1)"));
    exec(QStringLiteral("Insert into WorkCode (workid, workname, Units, MinUnit, SRControl, ISaddup, IsTimes) values "
                        "('7', 'Assembly', 1, 0.5, 0, 0, 0)"));
    // Sick for two hours on 6 May, a class 0 leave over all of 8 May, and an April leave that lies
    // outside the range.
    exec(QStringLiteral("Insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) values "
                        "('1', '2024-05-06 10:00:00', '2024-05-06 12:00:00', 1, 'doctor'), "
                        "('1', '2024-05-08 00:00:00', '2024-05-08 23:00:00', 0, 'fair'), "
                        "('1', '2024-04-01 08:00:00', '2024-04-30 23:00:00', 1, 'before')"));
    // May 2024 has 23 weekdays. One punches on each of them except 8 May (the leave) and 9 May
    // (absent), arriving at 08:55. Most days end at 18:02; 1 May ends at 19:00 and 6 May at 19:30.
    for (int d = 1; d <= 31; ++d) {
        const int wd = weekdayOf(dayFromCivil(2024, 5, d));
        if (wd == 0 || wd == 6 || d == 8 || d == 9)
            continue;
        const QString day = QStringLiteral("2024-05-%1 ").arg(d, 2, 10, QLatin1Char('0'));
        punch("1", day + QStringLiteral("08:55:00"), 0);
        punch("1", day + (d == 1 ? QStringLiteral("19:00:00") : d == 6 ? QStringLiteral("19:30:00") : QStringLiteral("18:02:00")), 1);
    }
    // Two's single day, 08:00 to 17:00 under work code 7, gives the 9 hours expected in Worktime
    // and Assembly.
    punch("2", QStringLiteral("2024-05-03 08:00:00"), 0, 7);
    punch("2", QStringLiteral("2024-05-03 17:00:00"), 1);

    attendance::CalcTables calc;
    SqlAttendanceRepository repo(s->db());
    // The run reads through the repository and fills calc's tables. Judging by the database check
    // below, it also writes the MemStat table.
    StatisticsRun command(repo, ResultTables::of(calc));
    StatRunRequest request;
    request.from = QDate(2024, 5, 1);
    request.to = QDate(2024, 5, 31);
    request.departmentIds = {0, 1};
    core::SilentJobProgress progress;
    // The failure text is printed only when the outcome is not Completed.
    ASSERT_EQ(command.execute(request, progress), StatisticsRun::Outcome::Completed) << command.failure().toStdString();

    // One: 23 weekdays, 9 May absent, 8 May on a trip, two hours sick on 6 May; overtime of an
    // hour on the 1 May holiday (level 3, weight 2) and 90 minutes on 6 May (level 1).
    // Two: without schedule, 9 hours on the work code.
    const QStringList expected{
        "1 Normal=11040 Actual=9960 Latetime=0 Earlytime=0 Absenttime=480 Overtime=210 Noin=0 Noout=0 Awaytime=0 "
        "BLeave=480 Leave=120 Freeovertime=0 Worktime=166 Attrate=95",
        "2 Normal=0 Actual=0 Latetime=0 Earlytime=0 Absenttime=0 Overtime=0 Noin=0 Noout=0 Awaytime=0 BLeave=0 "
        "Leave=0 Freeovertime=0 Worktime=9 Attrate=0"};
    // In the same order as the columns of the select below, so column c sits at q.value(c + 1).
    const char *columns[] = {"Normal", "Actual", "Latetime", "Earlytime", "Absenttime", "Overtime", "Noin", "Noout",
                             "Awaytime", "BLeave", "Leave", "Freeovertime", "Worktime", "Attrate"};
    QStringList database;
    QSqlDatabase db = s->db();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("Select Userid, Normal, Actual, Latetime, Earlytime, Absenttime, Overtime, Noin, "
                                      "Noout, Awaytime, BLeave, Leave, Freeovertime, Worktime, Attrate from MemStat "
                                      "order by Lsh")));
    // Rows come in Lsh order, so the database lines line up with the expected list row by row.
    while (q.next()) {
        QString line = q.value(0).toString();
        for (int c = 0; c < 14; ++c)
            line += QStringLiteral(" %1=%2").arg(QLatin1String(columns[c])).arg(q.value(c + 1).toDouble());
        database << line;
    }
    EXPECT_EQ(database, expected);

    QStringList memory;
    for (int r = 0; r < calc.MemStat.rowCount(); ++r) {
        QString line = calc.MemStat.value(r, QStringLiteral("UidS")).toString();
        for (const char *c : columns) {
            // In memory the person's id is the UidS field and BLeave is named Busyleave; the other
            // totals keep the database column names.
            const QString name = QString::fromLatin1(c) == QLatin1String("BLeave") ? QStringLiteral("Busyleave")
                                                                                 : QString::fromLatin1(c);
            // The label keeps the database name, so the memory lines can be compared with the same
            // expected list.
            line += QStringLiteral(" %1=%2").arg(QLatin1String(c)).arg(calc.MemStat.value(r, name).toDouble());
        }
        memory << line;
    }
    EXPECT_EQ(memory, expected);
    // The two sick hours, from 10:00 to 12:00 on 6 May, are in hours, matching the leave class
    // Units of 1.
    EXPECT_DOUBLE_EQ(calc.MemStat.value(0, QStringLiteral("Sick")).toDouble(), 2.0);
    // Overtime1 holds the 90 minutes of 6 May. Overtime3 holds the holiday's 60 minutes
    // unweighted; the weight shows only in the Overtime total.
    EXPECT_DOUBLE_EQ(calc.MemStat.value(0, QStringLiteral("Overtime1")).toDouble(), 90);
    EXPECT_DOUBLE_EQ(calc.MemStat.value(0, QStringLiteral("Overtime3")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(calc.MemStat.value(1, QStringLiteral("Assembly")).toDouble(), 9.0);
    EXPECT_EQ(calc.MemStat.value(0, QStringLiteral("Day")).toInt(), 21); // absent shifts count no period, even under leave
    EXPECT_EQ(calc.MemAbnor.rowCount(), 3); // the leave, the trip, the unscheduled work
    // Only One has a schedule, so MemDay gets a single row.
    EXPECT_EQ(calc.MemDay.rowCount(), 1);
    EXPECT_EQ(calc.MemDay.row(0).Day[8], QStringLiteral("A"));
}

TEST_P(StatisticsDatabaseTest, AsAJobTheRunWorksThroughItsOwnConnectionAndHandsItsTablesOver)
{
    enginetest::StatScenario params; // rules in minutes, statuses
    // Both people are in department 1, but only One punches.
    exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 1), ('2', 'Two', 1)"));
    punch("1", QStringLiteral("2024-05-03 08:00:00"), 0);
    punch("1", QStringLiteral("2024-05-03 17:00:00"), 1);

    attendance::CalcTables calc;
    // An earlier run's row, which the handover must replace.
    calc.MemStat.append({QStringLiteral("an earlier run")});
    StatRunRequest request;
    request.from = QDate(2024, 5, 1);
    request.to = QDate(2024, 5, 31);
    request.departmentIds = {1};
    std::optional<StatisticsResult> result;
    bool handedOverOnUiThread = false;
    // The callback gets the result and the worker's table set. It records whether it ran on the
    // application thread and moves the tables into calc.
    auto job = std::make_unique<StatisticsJob>(request, StatRunSnapshot::take(),
                                               [&](const StatisticsResult &r, ResultTableSet &tables) {
                                                   result = r;
                                                   handedOverOnUiThread = QThread::currentThread() == qApp->thread();
                                                   tables.handOver(ResultTables::of(calc));
                                               });
    core::JobRunner runner;
    QSignalSpy finished(&runner, &core::JobRunner::finished);
    // The job gets the connection info, not the connection, and works on a connection of its own.
    ASSERT_TRUE(runner.post(std::move(job), s->info()));
    // Waits up to 20 seconds for the runner's finished signal.
    ASSERT_TRUE(finished.wait(20000));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->outcome, StatisticsRun::Outcome::Completed) << result->failure.toStdString();
    // Two is evaluated as well, even though Two has no punches.
    EXPECT_EQ(result->peopleEvaluated, 2);
    EXPECT_TRUE(handedOverOnUiThread);
    ASSERT_EQ(calc.MemStat.rowCount(), 2);
    // The row from the earlier run is gone, and One is now first.
    EXPECT_EQ(calc.MemStat.value(0, QStringLiteral("UidS")).toString(), QStringLiteral("1"));
    // 08:00 to 17:00 on 3 May gives 9 hours.
    EXPECT_DOUBLE_EQ(calc.MemStat.value(0, QStringLiteral("Worktime")).toDouble(), 9);
    EXPECT_EQ(calc.MemRecord2.rowCount(), 2);
    QSqlDatabase db = s->db();
    QSqlQuery q(db);
    // The worker also wrote the database table, one row per person.
    ASSERT_TRUE(q.exec(QStringLiteral("Select count(*) from MemStat")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
}

TEST_P(StatisticsDatabaseTest, AJobReplacesThePreviousResultsOnlyWhenItFillsNewOnes)
{
    enginetest::StatScenario params; // rules in minutes, statuses: a run that can build its columns
    exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 1)"));
    punch("1", QStringLiteral("2024-05-03 08:00:00"), 0);
    attendance::CalcTables calc;
    core::JobRunner runner;
    // Sets MemStat to the shape and row of an earlier run: a single UidS field holding one row.
    const auto previousResults = [&] {
        platform::FieldList<platform::DynamicRow> fields;
        platform::addDynamicField(fields, {QStringLiteral("UidS"), platform::FieldType::Text, 20});
        calc.MemStat.define(std::move(fields));
        calc.MemStat.append({QStringLiteral("an earlier run")});
    };
    // Gives an empty string when MemStat has no rows, so an emptied table reads as "".
    const auto firstStatCell = [&] {
        return calc.MemStat.rowCount() ? calc.MemStat.value(0, QStringLiteral("UidS")).toString() : QString();
    };
    // Runs a job over the given departments; gives the first row's UidS seen while the job waits
    // to run, when `done` is called, and at the end.
    const auto run = [&](QList<int> departmentIds) {
        StatRunRequest request;
        request.from = QDate(2024, 5, 1);
        request.to = QDate(2024, 5, 31);
        request.departmentIds = departmentIds;
        QStringList seen;
        auto job = std::make_unique<StatisticsJob>(request, StatRunSnapshot::take(),
                                                   [&](const StatisticsResult &result, ResultTableSet &tables) {
                                                       seen << firstStatCell();
                                                       if (result.columns)
                                                           tables.handOver(ResultTables::of(calc));
                                                   });
        // Empties calc's tables before the job is posted. The first entry of seen shows they read
        // as empty while the job waits.
        job->replaceResultsOf(ResultTables::of(calc));
        seen << firstStatCell();
        QSignalSpy finished(&runner, &core::JobRunner::finished);
        EXPECT_TRUE(runner.post(std::move(job), s->info()));
        EXPECT_TRUE(finished.wait(20000));
        seen << firstStatCell();
        return seen;
    };

    previousResults();
    // Nobody chosen: the previous rows come back before `done`, as they were.
    EXPECT_EQ(run({99}), (QStringList{"", "an earlier run", "an earlier run"}));
    // The earlier table came back with its own single field, not with the run's columns.
    EXPECT_EQ(calc.MemStat.fieldCount(), 1);
    // This time the tables stay empty at done and hold person '1' only after the handover.
    EXPECT_EQ(run({1}), (QStringList{"", "", "1"}));
    EXPECT_EQ(calc.MemStat.rowCount(), 1);

    previousResults();
    {
        // This job is never posted. Taking calc's results empties the table, and the earlier row
        // must return when the job is destroyed at the end of this block.
        StatisticsJob neverRun(StatRunRequest{}, StatRunSnapshot::take(), {});
        neverRun.replaceResultsOf(ResultTables::of(calc));
        EXPECT_EQ(calc.MemStat.rowCount(), 0);
    }
    EXPECT_EQ(firstStatCell(), "an earlier run");
}

// Instantiates every test once for SQLite and once for PostgreSQL, with names from
// BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, StatisticsDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
