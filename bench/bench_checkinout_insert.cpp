// Storing 100,000 punches into Checkinout as a download delivers them (batches of 25, one short
// transaction each, duplicates skipped) against a bare prepared-insert loop in one transaction, on
// the same kind of SQLite file. Prints both rates and their ratio; the batched store should reach
// at least 0.3 of the bare loop.

#include "core/database/DbConnection.h"
#include "core/database/PunchStore.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kPunches = 100000;
constexpr int kBatch = 25;

std::vector<core::PunchRecord> makePunches()
{
    std::vector<core::PunchRecord> out;
    out.reserve(kPunches);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < kPunches; ++i) {
        core::PunchRecord p;
        p.Userid = QString::number(1 + i % 500);
        p.Checktime = core::DbDateTime::fromDateTime(start.addSecs(i));
        p.Checktype = i % 2;
        p.Sensorid = 1 + i % 8;
        out.push_back(p);
    }
    return out;
}

const std::vector<core::PunchRecord> &punches()
{
    static const std::vector<core::PunchRecord> p = makePunches();
    return p;
}

// A fresh SQLite database in a fresh program folder, opened as the program opens it (WAL, NORMAL).
struct FreshDatabase : testsupport::SchemaDatabase {
    FreshDatabase() : SchemaDatabase(testsupport::Backend::Sqlite)
    {
        if (!ok())
            std::abort();
    }
};

double g_bareRate = 0, g_batchedRate = 0;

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
            for (const core::PunchRecord &p : punches()) {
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
            core::PunchWriter writer(fresh->db());
            std::vector<core::PunchRecord> batch;
            batch.reserve(kBatch);
            state.ResumeTiming();
            for (int i = 0; i < kPunches; i += kBatch) {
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

BENCHMARK(BareInsertLoopOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(StorePunchBatchesOf25)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Keeps the rate of each benchmark for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const double seconds = r.GetAdjustedRealTime() / 1000.0; // kMillisecond
            const double rate = seconds > 0 ? kPunches / seconds : 0;
            if (r.benchmark_name().find("BareInsert") != std::string::npos)
                g_bareRate = rate;
            else if (r.benchmark_name().find("StorePunch") != std::string::npos)
                g_batchedRate = rate;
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
    if (g_bareRate > 0 && g_batchedRate > 0) {
        std::printf("\nbare prepared-insert loop, one transaction: %.0f punches/s\n", g_bareRate);
        std::printf("batches of 25 with the duplicate rule:      %.0f punches/s\n", g_batchedRate);
        std::printf("ratio: %.2f (0.3 or better passes)\n", g_batchedRate / g_bareRate);
    }
    return 0;
}
