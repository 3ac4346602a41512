// Restoring a pg_dump backup of 1,000 people and 1,000,000 punches through the program's restore
// (rows read from the archive as data and written with the program's own COPY, into the live
// database in one transaction), against pg_restore of the same archive into an empty database
// (COPY, then the indexes). Prints both times, their ratio (goal: 2 or less) and the restore's
// peak memory with its pg_restore runs' summed over those alive at once (goal: under 200 MB).
// Needs PGHOST/PGPORT (scripts/pg-throwaway.sh).

#include "core/database/PgTools.h"
#include "core/database/RestoreDatabase.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "support/ChildProcesses.h"
#include "support/PeakMemory.h"
#include "support/PgTestDatabase.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// 1,000,000 punches over 1,000 people gives 1,000 punches per person.
constexpr int kPeople = 1000;
constexpr int kPunches = 1000000;

// The peaks stay -1 until the restore benchmark measures them. main prints the figures only when
// both times are positive.
double g_pgRestoreSeconds = 0, g_restoreSeconds = 0;
qint64 g_peakBytes = -1, g_childrenPeakBytes = -1;
int g_childrenAtOnce = 0;

// On failure it prints the statement and the driver's error to stderr.
bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

// The backup: a database of ours with the people and punches, dumped as the program backs up.
struct Backup {
    // Keeps the source database alive for the whole run, because the dump file lives in its
    // folder.
    std::unique_ptr<testsupport::SchemaDatabase> source;
    QString file;
    // True only when both inserts and the dump succeeded.
    bool ok = false;
};

// Built once, on the first call, by the static initializer. The object is never freed, so both
// benchmarks share one dump, and a failed build is reported once and then seen as ok == false.
Backup &backup()
{
    static Backup *made = [] {
        auto *b = new Backup;
        b->source = std::make_unique<testsupport::SchemaDatabase>(testsupport::Backend::Postgres);
        if (!b->source->ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(b->source->error()));
            return b;
        }
        QSqlDatabase db = b->source->db();
        // The punches are one minute apart from 2020-01-01; i = 1001 goes to person 2, check type
        // 1 and sensor 2.
        b->ok = exec(db,
                     QStringLiteral("insert into Userinfo(Userid, Name, Deptid) select i::text, 'Person ' || i, 1"
                                    " from generate_series(1, %1) i")
                         .arg(kPeople))
            && exec(db,
                    QStringLiteral(
                        "insert into Checkinout(Userid, Checktime, Checktype, Sensorid)"
                        " select (1 + i % %1)::text, to_char(timestamp '2020-01-01' + i * interval '1 minute',"
                        " 'YYYY-MM-DD HH24:MI:SS'), i % 2, 1 + i % 8 from generate_series(1, %2) i")
                        .arg(kPeople)
                        .arg(kPunches));
        b->file = b->source->folder().file(QStringLiteral("bench.dat"));
        if (b->ok) {
            const core::FileStepResult dumped = core::PgDump(b->source->info(), b->file);
            if (!dumped.ok)
                std::fprintf(stderr, "pg_dump: %s\n", qPrintable(dumped.error));
            b->ok = dumped.ok;
        }
        return b;
    }();
    return *made;
}

void PgRestoreIntoAnEmptyDatabase(benchmark::State &state)
{
    if (!backup().ok) {
        state.SkipWithError("the backup could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The second argument false asks for the empty target. Its creation and, below, its
        // removal are kept out of the benchmark's time.
        auto empty = std::make_unique<testsupport::SchemaDatabase>(testsupport::Backend::Postgres, false);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const core::PgToolRun run = core::runPgTool(
            QStringLiteral("pg_restore"),
            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
             QStringLiteral("--dbname=") + core::pgDatabaseConnInfo(empty->info().database), backup().file},
            empty->info());
        g_pgRestoreSeconds = double(timer.nsecsElapsed()) / 1e9;
        // The time is stored before the check, so a failed run still leaves a figure behind.
        if (!run.ok)
            state.SkipWithError(qPrintable(run.error));
        state.PauseTiming();
        empty.reset();
        state.ResumeTiming();
    }
}

void RestoreDatabaseIntoTheLiveOne(benchmark::State &state)
{
    if (!backup().ok) {
        state.SkipWithError("the backup could not be made");
        return;
    }
    testsupport::ScriptedOperatorUi ui;
    for (auto _ : state) {
        state.PauseTiming();
        auto live = std::make_unique<testsupport::SchemaDatabase>(testsupport::Backend::Postgres);
        core::RestoreEnvironment env;
        // The hooks answer without an operator: the server counts as local, the backup file is
        // chosen, and release and reopen do nothing.
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [](const QString &) { return backup().file; };
        env.releaseDatabase = [] {};
        env.reopenDatabase = [] {};
        // The peak is reset just before timing, so it covers only the restore.
        testsupport::resetPeakMemory();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        std::optional<core::RestoreOutcome> outcome;
        {
            // The child measurement is scoped to the restore and read before the scope ends.
            testsupport::ChildPeakMemory children;
            core::JobRunner runner(QStringLiteral("bench-restore"));
            core::RestoreDatabase(runner, live->info(), env, [&](core::RestoreOutcome done) { outcome = done; });
            // Processes events until the completion callback sets the outcome, for up to one hour.
            if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 3600 * 1000))
                state.SkipWithError("the restore did not end");
            g_childrenPeakBytes = children.peakBytes();
            g_childrenAtOnce = children.mostAtOnce();
        }
        g_restoreSeconds = double(timer.nsecsElapsed()) / 1e9;
        g_peakBytes = testsupport::peakMemoryBytes();
        // Reports the scripted UI's last message when there is one.
        if (outcome != core::RestoreOutcome::Restored)
            state.SkipWithError(ui.infos().empty() ? "the restore failed" : qPrintable(ui.infos().back().message));
        state.PauseTiming();
        live.reset();
        state.ResumeTiming();
    }
}

// Each benchmark runs once, in the order registered here.
BENCHMARK(PgRestoreIntoAnEmptyDatabase)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RestoreDatabaseIntoTheLiveOne)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Exits with 1 when no server is given, before any benchmark runs.
    if (!testsupport::PgTestDatabase::serverGiven()) {
        std::fprintf(stderr, "PGHOST is not set: start a server with scripts/pg-throwaway.sh first\n");
        return 1;
    }
    core::setCurrentLanguage(QString());
    benchmark::RunSpecifiedBenchmarks();
    if (g_pgRestoreSeconds > 0 && g_restoreSeconds > 0) {
        std::printf("\npg_restore into an empty database: %.2f s\n", g_pgRestoreSeconds);
        std::printf("the program's restore:             %.2f s\n", g_restoreSeconds);
        // For example, a 30 s restore against a 20 s pg_restore gives 1.50.
        std::printf("ratio: %.2f (goal: 2 or less)\n", g_restoreSeconds / g_pgRestoreSeconds);
        std::printf("peak memory of the restore: %.0f MB, with its pg_restore runs' (%.0f MB, at most %d at once):"
                    " %.0f MB (goal: under 200 MB)%s\n",
                    double(g_peakBytes) / 1e6, double(g_childrenPeakBytes) / 1e6, g_childrenAtOnce,
                    double(g_peakBytes + g_childrenPeakBytes) / 1e6,
                    testsupport::kPeakMemoryMeaningful ? "" : " (a sanitizer build: not meaningful)");
    }
    return 0;
}
