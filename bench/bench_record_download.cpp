// Downloading 100,000 new records from the simulated terminal into Checkinout on a fresh SQLite file,
// batch by batch as the program does (25 records a request, stored by the store thread in short
// transactions while the next batch is asked for). Prints records per second, the share of the
// exchange thread's time spent outside the exchange (decoding and handing over) and the peak
// memory. Memory stays flat: records are never all held at once (goal: peak under 100 MB).
//
// Three exchanges: in-process (the simulated terminal answers on the calling thread, so almost all
// time is storage); the program's own TCP link (TerminalSession) on loopback to the simulated
// terminal on its own thread with the settings' default pause before every request ([CommSetting]
// DelayTime, 20 ms), which bounds the rate at 25 records per pause (goal: 0.95 of that bound or
// better); and the same with DelayTime 0, where a batch's exchange costs about 0.1 ms and the
// whole is bounded by storage (goal: under 2 s, and within 1.15 times SQLite's bare insert of the
// same rows into the same schema in one transaction through the C API, measured in the same run).

#include "core/database/DbConnection.h"
#include "core/settings/BaseSet.h"
#include "support/SchemaDatabase.h"
#include "support/TempProgramFolder.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "support/simterminal/SimHost.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/commands/RecordCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 100000;
constexpr int kDelayMs = 20; // the settings' default DelayTime

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // kilobytes on Linux
}

// Times every exchange of the link it wraps.
class TimedExchanger : public terminals::IPacketExchanger {
public:
    explicit TimedExchanger(terminals::IPacketExchanger &inner) : m_inner(inner) {}
    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override
    {
        QElapsedTimer t;
        t.start();
        const bool ok = m_inner.ExchangePacket(request, reply);
        nanoseconds += t.nsecsElapsed();
        return ok;
    }
    qint64 nanoseconds = 0;

private:
    terminals::IPacketExchanger &m_inner;
};

// A fresh SQLite database in a fresh program folder, opened as the program opens it (WAL, NORMAL).
struct FreshDatabase : testsupport::SchemaDatabase {
    FreshDatabase() : SchemaDatabase(testsupport::Backend::Sqlite)
    {
        if (!ok())
            std::abort();
    }
};

std::vector<terminals::AttendanceRecord> benchRecords()
{
    std::vector<terminals::AttendanceRecord> records;
    records.reserve(kRecords);
    const quint32 start = terminals::RecordSeconds(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    for (int i = 0; i < kRecords; ++i) {
        terminals::AttendanceRecord r;
        r.userId = quint64(1 + i % 500);
        r.seconds = start + quint32(i);
        r.verifyMode = 1;
        r.status = quint8(i % 2);
        records.push_back(r);
    }
    return records;
}

std::shared_ptr<simterminal::SimTerminal> terminalWithRecords()
{
    auto sim = std::make_shared<simterminal::SimTerminal>();
    sim->withState([](simterminal::SimState &s) { s.machineNo = 1; });
    sim->addRecords(benchRecords());
    return sim;
}

struct Outcome {
    double seconds = 0;
    double rate = 0;
    double storageShare = 0;
};
Outcome g_direct, g_tcp, g_tcpNoDelay, g_bareInsert;

// The machine is shared: of the repetitions of a run, the fastest is the one least disturbed.
void keepBest(Outcome &o, qint64 nanoseconds, double storageShare)
{
    const double seconds = double(nanoseconds) / 1e9;
    if (o.seconds > 0 && o.seconds <= seconds)
        return;
    o.seconds = seconds;
    o.rate = kRecords / seconds;
    o.storageShare = storageShare;
}
long g_rssBefore = 0;

enum class Way { InProcess, Tcp, TcpNoDelay };

void download(benchmark::State &state, Way way, Outcome &outcome)
{
    const bool overTcp = way != Way::InProcess;
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        auto sim = terminalWithRecords();
        simterminal::SimHost host;
        terminals::TMachineInfo linkMachine; // the session's record of the terminal
        std::unique_ptr<terminals::IPacketExchanger> inner;
        if (overTcp) {
            simterminal::SimTcpServer *server = host.startTcpServer(sim);
            if (!server) {
                state.SkipWithError("no loopback listener");
                return;
            }
            linkMachine.MachineNo = 1;
            linkMachine.LinkMode = core::LinkMode::Tcp;
            linkMachine.Address = QStringLiteral("127.0.0.1");
            linkMachine.CommPort = server->port();
            terminals::SessionOptions options;
            core::TBaseSet settings;
            if (way == Way::TcpNoDelay)
                settings.DelayTime = 0;
            options.env.timings = terminals::ExchangeTimings::fromSettings(settings);
            auto session = std::make_unique<terminals::TerminalSession>(linkMachine, std::move(options));
            if (!session->ConnectMachine()) {
                state.SkipWithError("the session did not connect");
                return;
            }
            inner = std::move(session);
        } else {
            inner = std::make_unique<simterminal::SimDirectExchanger>(sim);
        }
        TimedExchanger link(*inner);
        terminals::TMachineInfo machine;
        machine.MachineNo = 1;
        machine.ClientNumber = 1;
        machine.Model = QStringLiteral("K8");
        terminals::CommandContext ctx{link, machine, QStringLiteral("1[Bench]")};
        if (g_rssBefore == 0)
            g_rssBefore = peakRssKb();
        {
            terminals::RecordStore store(fresh->db());
            terminals::RecordSink sink(store, {machine.Model, 0, machine.ClientNumber, false});
            QElapsedTimer total;
            total.start();
            state.ResumeTiming();
            const bool ok = terminals::ReadNewRecords(ctx, sink);
            state.PauseTiming();
            const qint64 totalNs = total.nsecsElapsed();
            if (!ok || sink.stored != kRecords)
                state.SkipWithError("the download did not store every record");
            keepBest(outcome, totalNs, double(totalNs - link.nanoseconds) / double(totalNs));
        }
        if (auto *session = dynamic_cast<terminals::TerminalSession *>(inner.get()))
            session->DisconnectMachine();
        inner.reset();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

// The rows the download stores, inserted by the sqlite3 C API alone in one transaction with a plain
// prepared INSERT, into a fresh database of the same schema opened with the program's settings.
void SqliteBareInsertOfTheSameRows(benchmark::State &state)
{
    struct Row {
        QByteArray userid, checktime;
        int checktype, sensorid, workType, attFlag, door;
    };
    std::vector<Row> rows;
    rows.reserve(kRecords);
    for (const terminals::AttendanceRecord &r : benchRecords()) {
        const auto p = terminals::PunchFromRecord(r, {QStringLiteral("K8"), 0, 1, false});
        rows.push_back({p->Userid.toUtf8(), p->Checktime.text().toUtf8(), p->Checktype, p->Sensorid, p->WorkType,
                        p->AttFlag, p->OpenDoorFlag ? 1 : 0});
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        const QString file = fresh->info().sqliteFilePath();
        fresh->db().close();
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            std::abort();
        sqlite3_busy_timeout(db, 5000);
        // The store's connection settings, its 16 MB page cache among them, so that the ratio
        // compares the work and not the cache.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16384;", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Checkinout (Userid,Checktime,Checktype,Sensorid,WorkType,AttFlag,OpenDoorFlag) "
                           "VALUES (?,?,?,?,?,?,?)",
                           -1, &insert, nullptr);
        QElapsedTimer total;
        total.start();
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Row &r : rows) {
            sqlite3_bind_text(insert, 1, r.userid.constData(), int(r.userid.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, r.checktime.constData(), int(r.checktime.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 3, r.checktype);
            sqlite3_bind_int(insert, 4, r.sensorid);
            sqlite3_bind_int(insert, 5, r.workType);
            sqlite3_bind_int(insert, 6, r.attFlag);
            sqlite3_bind_int(insert, 7, r.door);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError("an insert failed");
            sqlite3_reset(insert);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("the commit failed");
        state.PauseTiming();
        keepBest(g_bareInsert, total.nsecsElapsed(), 0);
        sqlite3_finalize(insert);
        sqlite3_close(db);
        fresh.reset();
        state.ResumeTiming();
    }
}

void DownloadNewRecordsInProcess(benchmark::State &state) { download(state, Way::InProcess, g_direct); }
void DownloadNewRecordsOverTcpSession(benchmark::State &state) { download(state, Way::Tcp, g_tcp); }
void DownloadNewRecordsOverTcpWithoutPause(benchmark::State &state) { download(state, Way::TcpNoDelay, g_tcpNoDelay); }

// The quick runs are repeated (best of kRepetitions); the paused one takes 80 s and runs once.
constexpr int kRepetitions = 3;
BENCHMARK(SqliteBareInsertOfTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(DownloadNewRecordsOverTcpWithoutPause)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(DownloadNewRecordsInProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)->UseRealTime();
BENCHMARK(DownloadNewRecordsOverTcpSession)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, o] : {std::pair{"in-process", g_direct}, std::pair{"TCP, DelayTime 20", g_tcp},
                                  std::pair{"TCP, DelayTime 0", g_tcpNoDelay}})
        if (o.seconds > 0)
            std::printf("\n%-17s %6.2f s, %8.0f records/s, %3.0f %% of the time outside the exchange", name, o.seconds,
                    o.rate, o.storageShare * 100);
    std::printf("\nsqlite3 bare insert %5.2f s, %8.0f records/s (the same rows, one transaction)", g_bareInsert.seconds,
                g_bareInsert.rate);
    const double bound = 1000.0 / kDelayMs * 25;
    if (g_tcp.rate > 0)
        std::printf("\nTCP, DelayTime %d: %.2f of the pause's bound of %.0f records/s (goal: 0.95 or better)", kDelayMs,
                    g_tcp.rate / bound, bound);
    if (g_bareInsert.seconds > 0 && g_tcpNoDelay.seconds > 0)
        std::printf("\nTCP, DelayTime 0: %.2f times the bare insert (goal: 1.15 or less; and under 2 s)",
                    g_tcpNoDelay.seconds / g_bareInsert.seconds);
    std::printf("\npeak memory: %.1f MB before the downloads, %.1f MB after (goal: under 100 MB)\n",
                g_rssBefore / 1024.0, peakRssKb() / 1024.0);
    return 0;
}
