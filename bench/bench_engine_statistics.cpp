// The full statistics run of a month for 1,000 people with four punches a day: on SQLite (the
// punches, schedules, leave and reference rows read from the database, the totals written in one
// transaction), the same as the program runs it (a job on its worker's own connection, the tables
// handed over at the end) and the engine's share on the in-memory repository. Each path runs in a
// process of its own, so that each peak is its own. Prints the times and both peaks; the goals are
// under 2 s on one core, the job within 1.1 times the direct run and either peak under 150 MB (the
// resident peak from the end of the database's setup).
// Run it on one core: taskset -c 0 build/bench/bench_engine_statistics

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsJob.h"
#include "attendance/engine/StatisticsRun.h"
#include "bench/BenchCompany.h"
#include "bench/EngineBench.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

using namespace attendance;

namespace {

constexpr int kPeople = 1000;

// The process's peak resident memory in kilobytes since the last resetPeak().
long peakKilobytes()
{
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(status);
    return kb;
}

// Gives the freed memory of the generated company back and starts the peak from here, so that
// the peak is the run's, not the setup's.
void resetPeak()
{
    malloc_trim(0);
    if (std::FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

MemoryAttendanceRepository &company()
{
    static MemoryAttendanceRepository r = enginebench::makeCompany(kPeople);
    return r;
}

double g_seconds = 0; // the last iteration of the path this process runs

double timedRun(AttendanceRepository &repo, attendance::CalcTables &calc, benchmark::State &state)
{
    const auto start = std::chrono::steady_clock::now();
    StatisticsRun command(repo, ResultTables::of(calc));
    if (enginebench::runMonth(command) != StatisticsRun::Outcome::Completed)
        state.SkipWithError(command.failure().toStdString().c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

static void StatisticsRunOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    enginebench::loadIntoDatabase(s.db(), enginebench::makeCompany(kPeople)); // the generated rows are gone before the run
    resetPeak();

    attendance::CalcTables calc;
    SqlAttendanceRepository repo(s.db());
    for (auto _ : state)
        g_seconds = timedRun(repo, calc, state);
    state.counters["people"] = calc.MemStat.rowCount();
    state.counters["uclass"] = calc.MemUClass.rowCount();
    state.counters["rec2"] = calc.MemRec2.rowCount();
    state.counters["record2"] = calc.MemRecord2.rowCount();
    state.counters["daylist2"] = calc.MemDayList2.rowCount();
    state.counters["abnor"] = calc.MemAbnor.rowCount();
}
BENCHMARK(StatisticsRunOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's path: the run as a job on the worker's own connection, its tables handed to the
// calculation's tables on this thread at the end.
static void StatisticsJobOnSqlite(benchmark::State &state)
{
    testsupport::SchemaDatabase s(testsupport::Backend::Sqlite);
    enginebench::loadIntoDatabase(s.db(), enginebench::makeCompany(kPeople));
    resetPeak();

    attendance::CalcTables calc;
    core::JobRunner runner;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QEventLoop loop;
        QObject::connect(&runner, &core::JobRunner::finished, &loop, &QEventLoop::quit);
        auto job = std::make_unique<StatisticsJob>(enginebench::monthRequest(), StatRunSnapshot::take(),
                                                   [&](const StatisticsResult &result, ResultTableSet &tables) {
                                                       if (result.outcome != StatisticsRun::Outcome::Completed)
                                                           state.SkipWithError(result.failure.toStdString().c_str());
                                                       tables.handOver(ResultTables::of(calc));
                                                   });
        // As the program does: the previous results make way for the new ones.
        job->replaceResultsOf(ResultTables::of(calc));
        if (!runner.post(std::move(job), s.info()))
            state.SkipWithError("the runner refused the job");
        loop.exec();
        g_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["people"] = calc.MemStat.rowCount();
}
BENCHMARK(StatisticsJobOnSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

static void StatisticsRunInMemory(benchmark::State &state)
{
    attendance::CalcTables calc;
    MemoryAttendanceRepository &repo = company();
    for (auto _ : state)
        g_seconds = timedRun(repo, calc, state);
    state.counters["people"] = calc.MemStat.rowCount();
    state.counters["abnor_rows"] = calc.MemAbnor.rowCount();
}
BENCHMARK(StatisticsRunInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

struct PathFigures {
    double seconds = 0;
    long peakKilobytes = 0;
};

// Runs the benchmarks matching `filter` in a child process and gives its time and peak memory.
PathFigures runInChild(int argc, char **argv, const char *filter)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QCoreApplication app(argc, argv);
        testsupport::TempProgramFolder folder;
        core::setCurrentLanguage(QString());
        enginebench::setCompanyParameters();
        std::string filterArg = std::string("--benchmark_filter=") + filter;
        std::vector<char *> args(argv, argv + argc);
        args.push_back(filterArg.data());
        int count = int(args.size());
        benchmark::Initialize(&count, args.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        const PathFigures figures{g_seconds, peakKilobytes()};
        const bool written = write(fds[1], &figures, sizeof figures) == ssize_t(sizeof figures);
        std::fflush(stdout);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    PathFigures figures;
    if (read(fds[0], &figures, sizeof figures) != ssize_t(sizeof figures))
        figures = {};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return figures;
}

int main(int argc, char **argv)
{
    const PathFigures direct = runInChild(argc, argv, "StatisticsRunOnSqlite");
    const PathFigures job = runInChild(argc, argv, "StatisticsJobOnSqlite");
    const PathFigures engine = runInChild(argc, argv, "StatisticsRunInMemory");
    const auto mb = [](long kb) { return double(kb) / 1024.0; };
    std::printf("\nStatistics run of %d people x 31 days x 4 punches:\n", kPeople);
    std::printf("  whole run on SQLite: %.3f s (goal under 2 s); peak %.1f MB (goal under 150 MB)\n", direct.seconds,
                mb(direct.peakKilobytes));
    std::printf("  the same run as a job on its worker, tables handed over: %.3f s, %.2f times the direct run "
                "(goal at most 1.1); peak %.1f MB (goal under 150 MB)\n",
                job.seconds, direct.seconds > 0 ? job.seconds / direct.seconds : 0.0, mb(job.peakKilobytes));
    std::printf("  engine's share (in-memory repository): %.3f s (%.0f %% of the whole run)\n", engine.seconds,
                direct.seconds > 0 ? 100.0 * engine.seconds / direct.seconds : 0.0);
    return 0;
}
