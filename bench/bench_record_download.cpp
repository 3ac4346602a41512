// Downloading 100,000 new records from the simulated terminal into Checkinout on a fresh SQLite file,
// batch by batch as the program does (25 records a request, gathered into short transactions).
// Prints records per second, the share of the time spent outside the exchange (decoding and
// storing) and the peak memory. Memory stays flat: records are never all held at once (goal: peak
// under 100 MB).
//
// Three exchanges: in-process (the simulated terminal answers on the calling thread, so almost all
// time is storage); the program's own TCP link (TerminalSession) on loopback to the simulated
// terminal on its own thread with the settings' default pause before every request ([CommSetting]
// DelayTime, 20 ms), which bounds the rate; and the same with DelayTime 0, where a batch's exchange
// costs about 0.1 ms and storage must not be the bottleneck (goal: under 2 s, storage under half
// of the time).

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
#include <sys/resource.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRecords = 100000;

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

std::shared_ptr<simterminal::SimTerminal> terminalWithRecords()
{
    auto sim = std::make_shared<simterminal::SimTerminal>();
    sim->withState([](simterminal::SimState &s) { s.machineNo = 1; });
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
    sim->addRecords(records);
    return sim;
}

struct Outcome {
    double seconds = 0;
    double rate = 0;
    double storageShare = 0;
};
Outcome g_direct, g_tcp, g_tcpNoDelay;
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
            core::PunchWriter writer(fresh->db());
            terminals::RecordSink sink(writer, {machine.Model, 0, machine.ClientNumber, false});
            QElapsedTimer total;
            total.start();
            state.ResumeTiming();
            const bool ok = terminals::ReadNewRecords(ctx, sink);
            state.PauseTiming();
            const qint64 totalNs = total.nsecsElapsed();
            if (!ok || sink.stored != kRecords)
                state.SkipWithError("the download did not store every record");
            outcome.seconds = double(totalNs) / 1e9;
            outcome.rate = kRecords / outcome.seconds;
            outcome.storageShare = double(totalNs - link.nanoseconds) / double(totalNs);
        }
        if (auto *session = dynamic_cast<terminals::TerminalSession *>(inner.get()))
            session->DisconnectMachine();
        inner.reset();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

void DownloadNewRecordsInProcess(benchmark::State &state) { download(state, Way::InProcess, g_direct); }
void DownloadNewRecordsOverTcpSession(benchmark::State &state) { download(state, Way::Tcp, g_tcp); }
void DownloadNewRecordsOverTcpWithoutPause(benchmark::State &state) { download(state, Way::TcpNoDelay, g_tcpNoDelay); }

BENCHMARK(DownloadNewRecordsInProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(DownloadNewRecordsOverTcpSession)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(DownloadNewRecordsOverTcpWithoutPause)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, o] : {std::pair{"in-process", g_direct}, std::pair{"TCP, DelayTime 20", g_tcp},
                                  std::pair{"TCP, DelayTime 0", g_tcpNoDelay}})
        std::printf("\n%-17s %6.2f s, %8.0f records/s, %3.0f %% of the time decoding and storing", name, o.seconds,
                    o.rate, o.storageShare * 100);
    std::printf("\n(goal for TCP with DelayTime 0: under 2 s, storage under 50 %%)");
    std::printf("\npeak memory: %.1f MB before the downloads, %.1f MB after (goal: under 100 MB)\n",
                g_rssBefore / 1024.0, peakRssKb() / 1024.0);
    return 0;
}
