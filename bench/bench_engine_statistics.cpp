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
#include "bench/BenchCompany.h"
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

MemoryAttendanceRepository &company()
{
    static MemoryAttendanceRepository r = enginebench::makeCompany(kPeople);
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
    enginebench::loadIntoDatabase(s.db(), enginebench::makeCompany(kPeople)); // the generated rows are gone before the run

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
    enginebench::loadIntoDatabase(s.db(), enginebench::makeCompany(kPeople));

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
    enginebench::setCompanyParameters();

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
