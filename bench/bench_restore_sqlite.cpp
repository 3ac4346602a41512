// Restoring a SQLite backup of 1,000 people and 1,000,000 punches through the program's restore
// (rows read as data, checked and copied into our own schema in one transaction), against the
// sqlite3 command-line tool copying the same tables with their columns named
// ("INSERT INTO t(cols) SELECT cols FROM backup.t") into an empty database of the same schema.
// The fair pairing gives the tool the restore's own page cache. Goal: at most 2 times that tool's
// time, peak memory under 200 MB (a SQLite restore starts no child process). Both are printed, and
// the ratio to the tool with its default cache as well.

#include "core/database/DbConnection.h"
#include "core/database/RestoreDatabase.h"
#include "core/database/SqlScript.h"
#include "core/database/SqliteFiles.h"
#include "core/jobs/JobRunner.h"
#include "support/PeakMemory.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

namespace {

constexpr int kPeople = 1000;
constexpr int kPunches = 1000000;

// Runs statements on a SQLite file on a connection of its own.
bool runOn(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("bench-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            ok = ok && q.exec(sql);
        }
    }
    core::closeDatabase(name);
    return ok;
}

// The program's database with the backup's rows, and the backup written from it.
struct Fixture {
    testsupport::SchemaDatabase database{testsupport::Backend::Sqlite};
    QString backup;
    QString emptySchema; // a database of our schema without rows, for the tool

    Fixture()
    {
        const QString current = database.info().sqliteFilePath();
        core::closeDatabase(database.connectionName());
        const bool filled = runOn(
            current,
            {QStringLiteral("BEGIN"),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO Userinfo(Userid, Name, Deptid, Cardnum, Birthday) "
                            "SELECT i, 'Person ' || i, 1, 100000 + i, '1990-01-01 00:00:00' FROM n")
                 .arg(kPeople),
             QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO Checkinout(Userid, Checktime, Checktype, Sensorid, WorkType) "
                            "SELECT 1 + i % %2, strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', (i / %2) || ' minutes'), "
                            "i % 2, 1 + i % 8, 0 FROM n")
                 .arg(kPunches - 1)
                 .arg(kPeople),
             QStringLiteral("COMMIT")});
        backup = database.folder().file(QStringLiteral("backup.db"));
        emptySchema = database.folder().file(QStringLiteral("empty.db"));
        if (!filled || !core::VacuumInto(current, backup).ok)
            std::abort();
        const QString name = QStringLiteral("bench-empty");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(emptySchema);
            if (!db.open() || !core::runSqlScriptFile(db, core::creationScriptPath(true), true).ok)
                std::abort();
        }
        core::closeDatabase(name);
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The tool's script: every table of ours emptied and filled from the backup, its columns named.
QString toolScript(const QString &backup)
{
    QStringList lines{QStringLiteral("ATTACH '%1' AS backup;").arg(backup), QStringLiteral("BEGIN;")};
    const QString name = QStringLiteral("bench-tables");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fixture().emptySchema);
        db.open();
        QSqlQuery tables(db);
        tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
        while (tables.next()) {
            const QString table = tables.value(0).toString();
            QStringList columns;
            QSqlQuery info(db);
            info.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
            while (info.next())
                columns << info.value(0).toString();
            const QString list = columns.join(QLatin1Char(','));
            lines << QStringLiteral("DELETE FROM %1;").arg(table)
                  << QStringLiteral("INSERT INTO %1(%2) SELECT %2 FROM backup.%1;").arg(table, list);
        }
    }
    core::closeDatabase(name);
    lines << QStringLiteral("COMMIT;");
    return lines.join(QLatin1Char('\n'));
}

double g_tool = 0, g_toolSameCache = 0, g_ours = 0;
qint64 g_peak = 0;

void runTool(benchmark::State &state, const QString &script)
{
    const QString target = fixture().database.folder().file(QStringLiteral("tool.db"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(fixture().emptySchema, target);
        state.ResumeTiming();
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), {target});
        tool.write(script.toUtf8());
        tool.closeWriteChannel();
        if (!tool.waitForFinished(600000) || tool.exitCode() != 0) {
            state.SkipWithError(tool.readAllStandardError().constData());
            return;
        }
    }
}

void SqliteToolCopy(benchmark::State &state)
{
    runTool(state, toolScript(fixture().backup));
}

void SqliteToolCopySameCache(benchmark::State &state)
{
    runTool(state,
            QStringLiteral("PRAGMA cache_size=-%1;\n").arg(core::kRestoreCacheKiB) + toolScript(fixture().backup));
}

void ProgramRestore(benchmark::State &state)
{
    testsupport::ScriptedOperatorUi ui;
    Fixture &f = fixture();
    const QString current = f.database.info().sqliteFilePath();
    core::RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [&f](const QString &) { return f.backup; };
    env.releaseDatabase = [] {};
    env.reopenDatabase = [] {};
    for (auto _ : state) {
        state.PauseTiming();
        // Each restore starts from a database of our schema without the rows.
        QFile::remove(current + QStringLiteral(".dat"));
        QFile::remove(current);
        QFile::copy(f.emptySchema, current);
        testsupport::resetPeakMemory();
        state.ResumeTiming();
        std::optional<core::RestoreOutcome> outcome;
        {
            core::JobRunner runner(QStringLiteral("bench-restore"));
            QEventLoop loop;
            core::RestoreDatabase(runner, f.database.info(), env, [&](core::RestoreOutcome done) {
                outcome = done;
                loop.quit();
            });
            if (!outcome)
                loop.exec();
        }
        g_peak = std::max(g_peak, testsupport::peakMemoryBytes());
        if (outcome != core::RestoreOutcome::Restored) {
            state.SkipWithError(ui.infos().empty() ? "not restored" : qPrintable(ui.infos().back().message));
            return;
        }
    }
}

BENCHMARK(SqliteToolCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SqliteToolCopySameCache)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(ProgramRestore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const double seconds = r.GetAdjustedRealTime() / 1000.0;
            if (r.benchmark_name().find("SqliteToolCopySameCache") != std::string::npos)
                g_toolSameCache = seconds;
            else if (r.benchmark_name().find("SqliteToolCopy") != std::string::npos)
                g_tool = seconds;
            else if (r.benchmark_name().find("ProgramRestore") != std::string::npos)
                g_ours = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture(); // made before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_toolSameCache > 0 && g_ours > 0) {
        std::printf("\nsqlite3 tool with the restore's page cache, INSERT ... SELECT of every table: %.2f s\n",
                    g_toolSameCache);
        std::printf("the program's restore: %.2f s\n", g_ours);
        std::printf("ratio: %.2f (goal: 2 or less)\n", g_ours / g_toolSameCache);
        if (g_tool > 0)
            std::printf("the tool with its default page cache: %.2f s; ratio %.2f\n", g_tool, g_ours / g_tool);
        std::printf("peak memory of the restore (no child process): %.0f MB (goal: under 200 MB)\n",
                    double(g_peak) / (1024.0 * 1024.0));
    }
    return 0;
}
