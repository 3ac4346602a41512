// Storing 100,000 punches into Checkinout as a push or a download batch delivers them (batches of
// 25, one short transaction each, duplicates skipped), on the same kind of SQLite file as:
// - the same statement in the same batches through the sqlite3 C API directly: what PunchWriter
//   adds to SQLite itself (goal: PunchWriter at 0.9 of it or better);
// - a bare prepared-insert loop through QtSql in one transaction (PunchWriter at 0.3 of it or better).

#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"
#include "terminals/records/PunchStatements.h"
#include "terminals/records/PunchStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

// 100,000 punches in batches of 25 make 4,000 batches, all of them full because 100,000 is a
// multiple of 25.
constexpr int kPunches = 100000;
constexpr int kBatch = 25;

// Punch i belongs to user 1 + i % 500 and comes one second after punch i - 1, so every punch has
// its own time. For example, i = 501 gives user 2, the start plus 501 s, Checktype 1 and Sensorid
// 6. WorkType, AttFlag and OpenDoorFlag keep the values a new PunchRecord has.
std::vector<terminals::PunchRecord> makePunches()
{
    std::vector<terminals::PunchRecord> out;
    out.reserve(kPunches);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < kPunches; ++i) {
        terminals::PunchRecord p;
        p.Userid = QString::number(1 + i % 500);
        p.Checktime = core::DbDateTime::fromDateTime(start.addSecs(i));
        p.Checktype = i % 2;
        p.Sensorid = 1 + i % 8;
        out.push_back(p);
    }
    return out;
}

// Built once, on the first call, and shared by all three benchmarks; main calls it before any run
// so generation is never timed.
const std::vector<terminals::PunchRecord> &punches()
{
    static const std::vector<terminals::PunchRecord> p = makePunches();
    return p;
}

// A fresh SQLite database in a fresh program folder, opened as the program opens it (WAL, NORMAL).
struct FreshDatabase : testsupport::SchemaDatabase {
    // Aborts the whole program when the schema database could not be set up, since every
    // measurement needs it.
    FreshDatabase() : SchemaDatabase(testsupport::Backend::Sqlite)
    {
        if (!ok())
            std::abort();
    }
};

// Punches per second of each benchmark, filled in by RatioReporter and compared in main; a value
// of zero means that benchmark reported nothing.
double g_bareRate = 0, g_batchedRate = 0, g_capiRate = 0;

// The file of a fresh database, opened by the C API alone with the program's settings.
sqlite3 *openDirectly(const QString &file)
{
    sqlite3 *db = nullptr;
    // Opened read-write without SQLITE_OPEN_CREATE, so the file must already exist; FreshDatabase
    // has created it with the schema.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    // The 5,000 ms busy timeout, WAL and synchronous NORMAL give the C API the same settings the
    // comment on FreshDatabase describes for the program, so the rates are comparable.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    return db;
}

void SqliteCApiBatchesOf25(benchmark::State &state)
{
    // The statement text is PunchInsertSql for the SQLite dialect, taken from a throwaway QSQLITE
    // connection named dialect, which is removed right after.
    const QByteArray sql =
        terminals::PunchInsertSql(
            core::Dialect::of(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dialect"))))
            .toUtf8();
    QSqlDatabase::removeDatabase(QStringLiteral("dialect"));
    for (auto _ : state) {
        // Creating the database, reopening it through the C API and preparing the statement are
        // left out of the timing; only the batches are measured.
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        const QString file = fresh->info().sqliteFilePath();
        // The Qt connection is closed before the C API opens the same file, so only one connection
        // writes during the run.
        fresh->db().close();
        sqlite3 *db = openDirectly(file);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &insert, nullptr);
        state.ResumeTiming();
        // Each batch is its own BEGIN and COMMIT, and std::min keeps the last batch from running
        // past kPunches.
        for (int i = 0; i < kPunches; i += kBatch) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (int k = i; k < std::min(i + kBatch, kPunches); ++k) {
                const terminals::PunchRecord &p = punches()[size_t(k)];
                const QByteArray userid = p.Userid.toUtf8();
                const QByteArray checktime = p.Checktime.text().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text. The copy is needed because userid
                // and checktime are destroyed at the end of each pass.
                sqlite3_bind_text(insert, 1, userid.constData(), int(userid.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(insert, 2, checktime.constData(), int(checktime.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(insert, 3, p.Checktype);
                sqlite3_bind_int(insert, 4, p.Sensorid);
                sqlite3_bind_int(insert, 5, p.WorkType);
                sqlite3_bind_int(insert, 6, p.AttFlag);
                sqlite3_bind_int(insert, 7, p.OpenDoorFlag ? 1 : 0);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    state.SkipWithError("an insert failed");
                // Reset makes the statement runnable for the next row, whose binds replace all
                // seven parameters.
                sqlite3_reset(insert);
            }
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError("a commit failed");
        }
        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_close(db);
        fresh.reset();
        state.ResumeTiming();
    }
    // Both the items-processed figure and the kIsRate counter divide the punch total by the
    // measured time, giving punches per second.
    state.SetItemsProcessed(state.iterations() * kPunches);
    state.counters["punches/s"] = benchmark::Counter(double(state.iterations()) * kPunches, benchmark::Counter::kIsRate);
}

// The baseline with no batching: all 100,000 punches in a single transaction through a
// named-parameter QSqlQuery.
void BareInsertLoopOneTransaction(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        {
            QSqlDatabase db = fresh->db();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO Checkinout (Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag,OpenDoorFlag) "
                                     "VALUES (:Userid,:Checktime,:Checktype,:Sensorid,:WorkType,:AttFlag,:OpenDoorFlag)"));
            state.ResumeTiming();
            db.transaction();
            for (const terminals::PunchRecord &p : punches()) {
                q.bindValue(QStringLiteral(":Userid"), p.Userid);
                q.bindValue(QStringLiteral(":Checktime"), p.Checktime.text());
                q.bindValue(QStringLiteral(":Checktype"), p.Checktype);
                q.bindValue(QStringLiteral(":Sensorid"), p.Sensorid);
                q.bindValue(QStringLiteral(":WorkType"), p.WorkType);
                q.bindValue(QStringLiteral(":AttFlag"), p.AttFlag);
                q.bindValue(QStringLiteral(":OpenDoorFlag"), 0);
                q.exec();
            }
            db.commit();
            // Pausing inside the block keeps the destruction of the query and the connection
            // handle out of the timing. The block ends before fresh.reset(), so neither outlives
            // the database.
            state.PauseTiming();
        }
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPunches);
    state.counters["punches/s"] = benchmark::Counter(double(state.iterations()) * kPunches, benchmark::Counter::kIsRate);
}

void StorePunchBatchesOf25(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        {
            terminals::PunchWriter writer(fresh->db());
            std::vector<terminals::PunchRecord> batch;
            batch.reserve(kBatch);
            state.ResumeTiming();
            for (int i = 0; i < kPunches; i += kBatch) {
                // Copies the next slice of at most 25 punches into the reused vector; store is
                // called once per slice.
                batch.assign(punches().begin() + i, punches().begin() + std::min(i + kBatch, kPunches));
                if (!writer.store(batch).ok)
                    state.SkipWithError("a batch failed");
            }
            state.PauseTiming();
        }
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPunches);
    state.counters["punches/s"] = benchmark::Counter(double(state.iterations()) * kPunches, benchmark::Counter::kIsRate);
}

// Real time is measured because much of the cost is waiting on the file. The benchmarks run in
// registration order: bare loop, C API, then PunchWriter.
BENCHMARK(BareInsertLoopOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(SqliteCApiBatchesOf25)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(StorePunchBatchesOf25)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Keeps the rate of each benchmark for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Turns each run's adjusted real time per iteration, in milliseconds because of
    // Unit(kMillisecond), into punches per second; for example, 2,000 ms gives 100,000 / 2 =
    // 50,000. A run is matched to its rate by a substring of its name, and the console output is
    // still printed afterwards.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const double seconds = r.GetAdjustedRealTime() / 1000.0; // kMillisecond
            const double rate = seconds > 0 ? kPunches / seconds : 0;
            if (r.benchmark_name().find("BareInsert") != std::string::npos)
                g_bareRate = rate;
            else if (r.benchmark_name().find("StorePunch") != std::string::npos)
                g_batchedRate = rate;
            else if (r.benchmark_name().find("CApi") != std::string::npos)
                g_capiRate = rate;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    punches(); // made before any timing
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The ratios are printed only when all three rates are known, which also avoids dividing by
    // zero when a benchmark was filtered out. For example, 45,000 against 50,000 punches/s prints
    // 0.90.
    if (g_bareRate > 0 && g_batchedRate > 0 && g_capiRate > 0) {
        std::printf("\nsqlite3 C API, the same statement in batches of 25: %.0f punches/s\n", g_capiRate);
        std::printf("PunchWriter, batches of 25:                         %.0f punches/s\n", g_batchedRate);
        std::printf("ratio to the C API: %.2f (goal: 0.9 or better)\n", g_batchedRate / g_capiRate);
        std::printf("bare QtSql loop, one transaction: %.0f punches/s; ratio %.2f (0.3 or better passes)\n", g_bareRate,
                    g_batchedRate / g_bareRate);
    }
    return 0;
}
