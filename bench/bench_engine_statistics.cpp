// The full statistics run of a month for 1,000 people with four punches a day: on SQLite (the
// punches, schedules, leave and reference rows read from the database, the totals written in one
// transaction), the same as the program runs it (a job on its worker's own connection, the tables
// handed over at the end) and the engine's share on the in-memory repository. Prints the times
// and the peak memory of the SQLite run (measured before the job and the in-memory company); the
// goals are under 2 s on one core and under 200 MB. Run it on one core:
// taskset -c 0 build/bench/bench_engine_statistics

#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsJob.h"
#include "attendance/engine/StatisticsRun.h"
#include "bench/EngineBench.h"
#include "core/database/DataModule.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

using namespace attendance;

namespace {

constexpr int kPeople = 1000;

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

Period makePeriod(int id, const char *name, const char *in, const char *out, const char *bin, const char *ein,
                  const char *bout, const char *eout, int minutes)
{
    Period p;
    p.Timeid = id;
    p.Timename = QString::fromLatin1(name);
    p.Intime = QString::fromLatin1(in);
    p.Outtime = QString::fromLatin1(out);
    p.BIntime = QString::fromLatin1(bin);
    p.EIntime = QString::fromLatin1(ein);
    p.BOuttime = QString::fromLatin1(bout);
    p.EOuttime = QString::fromLatin1(eout);
    p.Latetime = p.Leavetime = 5;
    p.Workdays = minutes / 480.0;
    p.Longtime = minutes;
    p.MustIn = p.MustOut = true;
    return p;
}

// Office weeks of two periods, a day-and-night rota, a four-day cycle; one person in ten on
// automatic scheduling, one in ten without schedule; holidays, leave, trips, work codes; four
// punches a day with lateness, overtime and a break now and then.
MemoryAttendanceRepository makeCompany()
{
    MemoryAttendanceRepository r;
    r.timeTable = {makePeriod(1, "Day", "08:00", "17:00", "07:00", "09:00", "16:00", "20:00", 480),
                   makePeriod(2, "Night", "22:00", "06:00", "21:00", "23:00", "05:00", "07:00", 480),
                   makePeriod(3, "AM", "08:00", "12:00", "07:00", "09:00", "11:30", "12:30", 240),
                   makePeriod(4, "PM", "13:00", "17:30", "12:30", "13:30", "17:00", "20:00", 270)};
    r.schedules = {{1, QStringLiteral("Office"), 1, 1}, {2, QStringLiteral("Rota"), 2, 1}, {3, QStringLiteral("Four"), 4, 0}};
    for (int wd = 1; wd <= 5; ++wd) {
        r.schtimes.push_back({1, wd, 3});
        r.schtimes.push_back({1, wd, 4});
        r.schtimes.push_back({2, wd, 1});
        r.schtimes.push_back({2, 7 + wd, 1});
    }
    r.schtimes.push_back({3, 0, 1});
    r.schtimes.push_back({3, 1, 1});
    r.schtimes.push_back({3, 2, 2});
    r.holidayRows = {{*parseDayText(QStringLiteral("2024-05-01")), 2}};
    r.leaveClassRows = {{1, QStringLiteral("Sick"), 0, 1, 0.5, 0, false, false, QStringLiteral("S"), true},
                        {2, QStringLiteral("Annual"), 0, 2, 0.5, 2, false, false, QStringLiteral("Y"), true}};
    r.workCodeRows = {{QStringLiteral("1"), QStringLiteral("Assembly"), false, 1, 0.5, 0},
                      {QStringLiteral("2"), QStringLiteral("Repair"), true, 0, 1, 2}};
    const DayNumber from = *parseDayText(QStringLiteral("2024-05-01"));
    for (int i = 1; i <= kPeople; ++i) {
        Person p;
        p.Userid = QString::number(i);
        p.Name = QStringLiteral("Person %1").arg(i);
        p.Deptid = 1 + i % 10;
        p.Deptname = QStringLiteral("Department %1").arg(p.Deptid);
        p.ClassFlag = i % 10 == 0 ? 2 : i % 10 == 5 ? 0 : 1;
        p.Isrest = i % 2 == 0;
        p.Isovertime = i % 3 == 0;
        r.people.push_back(p);
        if (p.ClassFlag == 2) {
            r.autoClassRows.push_back({p.Userid, 1});
            r.autoClassRows.push_back({p.Userid, 3});
        } else if (p.ClassFlag == 1) {
            r.usershifts.push_back({p.Userid, {1 + i % 3, from - 40 - i % 20, from + 3650}});
        }
        if (i % 7 == 0) {
            LeaveRecord l;
            l.Lsh = qint64(r.leaveRows.size()) + 1;
            l.Userid = p.Userid;
            l.BeginTime = startOfDay(from + 9) + 10 * 3600;
            l.EndTime = startOfDay(from + 9) + 12 * 3600;
            l.LeaveClassid = 1 + i % 2;
            r.leaveRows.push_back(l);
            l.Lsh += 1;
            l.BeginTime = startOfDay(from + 20);
            l.EndTime = startOfDay(from + 22) - 60;
            l.LeaveClassid = 0;
            r.leaveRows.push_back(l);
        }
        for (int d = 0; d < 31; ++d) {
            const Seconds day = startOfDay(from + d);
            const int late = (i + d) % 9 == 0 ? 900 : 0;
            const int after = (i + d) % 5 == 0 ? 5400 : 300;
            const bool breakPunches = (i + d) % 4 == 0;
            const std::pair<Seconds, int> punches[] = {{8 * 3600 - 120 + late, 0},
                                                       {12 * 3600 + 30, breakPunches ? 2 : 1},
                                                       {13 * 3600 - 60, breakPunches ? 2 : 0},
                                                       {17 * 3600 + after, 1}};
            for (const auto &[t, type] : punches) {
                PunchRow pr;
                pr.Userid = p.Userid;
                pr.Checktime = day + t + i % 50;
                pr.Checktype = type;
                pr.WorkType = i % 11 == 0 ? 1 + d % 2 : 0;
                r.punchRows.push_back(pr);
            }
        }
    }
    return r;
}

MemoryAttendanceRepository &company()
{
    static MemoryAttendanceRepository r = makeCompany();
    return r;
}

double g_wholeSeconds = 0, g_engineSeconds = 0, g_jobSeconds = 0;
long g_peakKilobytes = 0; // after the SQLite run, before the in-memory company exists

double timedRun(AttendanceRepository &repo, core::TDM &dm, benchmark::State &state)
{
    const auto start = std::chrono::steady_clock::now();
    StatisticsRun command(repo, ResultTables::of(dm));
    if (enginebench::runMonth(command) != StatisticsRun::Outcome::Completed)
        state.SkipWithError(command.failure().toStdString().c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void StatisticsRunOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    enginebench::loadIntoDatabase(s.db(), makeCompany()); // the generated rows are gone before the run

    core::TDM dm;
    SqlAttendanceRepository repo(s.db());
    for (auto _ : state)
        g_wholeSeconds = timedRun(repo, dm, state);
    state.counters["people"] = dm.MemStat.rowCount();
    g_peakKilobytes = peakKilobytes();
    state.counters["peak_MB"] = double(g_peakKilobytes) / 1024.0;
}
BENCHMARK(StatisticsRunOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's path: the run as a job on the worker's own connection, its tables handed to the
// data module on this thread at the end.
static void StatisticsJobOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    enginebench::loadIntoDatabase(s.db(), makeCompany());

    core::TDM dm;
    core::JobRunner runner;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        QObject::connect(&runner, &core::JobRunner::finished, &loop, &QEventLoop::quit);
        auto job = std::make_unique<StatisticsJob>(enginebench::monthRequest(), StatRunSnapshot::take(),
                                                   [&](const StatisticsResult &result, ResultTableSet &tables) {
                                                       if (result.outcome != StatisticsRun::Outcome::Completed)
                                                           state.SkipWithError(result.failure.toStdString().c_str());
                                                       tables.handOver(ResultTables::of(dm));
                                                   });
        if (!runner.post(std::move(job), s.info()))
            state.SkipWithError("the runner refused the job");
        loop.exec();
        g_jobSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["people"] = dm.MemStat.rowCount();
}
BENCHMARK(StatisticsJobOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

static void StatisticsRunInMemory(benchmark::State &state)
{
    core::TDM dm;
    MemoryAttendanceRepository &repo = company();
    for (auto _ : state)
        g_engineSeconds = timedRun(repo, dm, state);
    state.counters["people"] = dm.MemStat.rowCount();
    state.counters["abnor_rows"] = dm.MemAbnor.rowCount();
}
BENCHMARK(StatisticsRunInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testsupport::TempProgramFolder folder;
    core::setCurrentLanguage(QString());
    for (int n = 0; n < terminals::kStatusCount; ++n) // as LoadStatusTable leaves a new database
        terminals::StatusList[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    personnel::BasePar.Workdaylong = 480;
    personnel::BasePar.RestDays = 96;
    personnel::BasePar.MinWorkLong = 10;
    personnel::BasePar.MaxWorkLong = 720;
    personnel::BasePar.Isovertime = personnel::BasePar.IsovertimeIn = true;
    personnel::BasePar.Overtime = personnel::BasePar.OvertimeIn = 30;
    personnel::BasePar.gw_leave1 = personnel::BasePar.gr_leave2 = personnel::BasePar.gh_leave3 = 24;
    personnel::BasePar.WOvertime = 1.5L, personnel::BasePar.HOvertime = 2, personnel::BasePar.FOvertime = 3;
    for (int i = 0; i < personnel::kStatItemCount; ++i) // as a new database's items: minutes, step 1, nearest
        personnel::StatRules[std::size_t(i)] = {personnel::statItemName(i), 0, 1, 2, false, false, QString()};
    personnel::StatRules[personnel::ItemOvertime].Units = 1;
    personnel::StatRules[personnel::ItemOvertime].MinUnit = 0.5L;
    personnel::StatRules[personnel::ItemFreeOT].Units = 1;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nStatistics run of %d people x 31 days x 4 punches:\n", kPeople);
    std::printf("  whole run on SQLite: %.3f s (goal under 2 s)\n", g_wholeSeconds);
    std::printf("  the same run as a job on its worker, tables handed over: %.3f s\n", g_jobSeconds);
    std::printf("  engine's share (in-memory repository): %.3f s (%.0f %% of the whole run)\n", g_engineSeconds,
                g_wholeSeconds > 0 ? 100.0 * g_engineSeconds / g_wholeSeconds : 0.0);
    std::printf("  peak memory of the SQLite run: %.1f MB (goal under 200 MB)\n", double(g_peakKilobytes) / 1024.0);
    return 0;
}
