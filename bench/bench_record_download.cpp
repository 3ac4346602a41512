// Downloading 100,000 new records from the simulated terminal into Checkinout on a fresh SQLite file,
// batch by batch as the program does (25 records a request, one short transaction a batch). Prints
// records per second, the share of the time spent outside the exchange (decoding and storing) and
// the peak memory. The goals: storing costs less than the exchange, and memory stays flat (records
// are never all held at once; peak under 100 MB).
//
// Two exchanges: in-process (the simulated terminal answers on the calling thread, so almost all
// time is storage) and TCP on loopback to the simulated terminal on its own thread, through a
// minimal blocking client of this benchmark. The program's own TCP link replaces that client once
// it exists; a real terminal answers far slower than the simulator, so the storage share only drops.

#include "core/database/DbConnection.h"
#include "support/TempProgramFolder.h"
#include "support/simterminal/SimDirectExchanger.h"
#include "support/simterminal/SimHost.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/commands/RecordCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpSocket>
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

// One blocking request and reply over TCP; pushes and status reports are skipped.
class LoopbackTcpExchanger : public terminals::IPacketExchanger {
public:
    explicit LoopbackTcpExchanger(quint16 port)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        m_socket.waitForConnected(3000);
    }
    bool ExchangePacket(const QByteArray &request, QByteArray &reply) override
    {
        using namespace terminals;
        const quint8 command = quint8(request.at(5));
        m_socket.write(request);
        for (;;) {
            while (auto item = m_reader.next()) {
                if (item->verdict != FrameReader::Verdict::Frame || IsUnsolicitedDuring(item->frame.command, command))
                    continue;
                reply = item->frame.raw;
                return true;
            }
            if (!m_socket.waitForReadyRead(5000))
                return false;
            m_reader.append(m_socket.readAll());
        }
    }

private:
    QTcpSocket m_socket;
    terminals::FrameReader m_reader{terminals::FrameSource::Terminal};
};

struct FreshDatabase {
    testsupport::TempProgramFolder folder;
    QString name = QStringLiteral("bench-download");
    FreshDatabase()
    {
        core::DbConnectionInfo info;
        info.database = folder.file(QStringLiteral("DB/Palvenora.db"));
        if (!core::openDatabase(info, name).ok)
            std::abort();
    }
    ~FreshDatabase() { core::closeDatabase(name); }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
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
    double rate = 0;
    double storageShare = 0;
};
Outcome g_direct, g_tcp;
long g_rssBefore = 0;

void download(benchmark::State &state, bool overTcp, Outcome &outcome)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<FreshDatabase>();
        auto sim = terminalWithRecords();
        simterminal::SimHost host;
        std::unique_ptr<terminals::IPacketExchanger> inner;
        if (overTcp) {
            simterminal::SimTcpServer *server = host.startTcpServer(sim);
            if (!server) {
                state.SkipWithError("no loopback listener");
                return;
            }
            inner = std::make_unique<LoopbackTcpExchanger>(server->port());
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
            outcome.rate = kRecords / (double(totalNs) / 1e9);
            outcome.storageShare = double(totalNs - link.nanoseconds) / double(totalNs);
        }
        inner.reset();
        fresh.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}

void DownloadNewRecordsInProcess(benchmark::State &state) { download(state, false, g_direct); }
void DownloadNewRecordsOverLoopbackTcp(benchmark::State &state) { download(state, true, g_tcp); }

BENCHMARK(DownloadNewRecordsInProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(DownloadNewRecordsOverLoopbackTcp)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, o] : {std::pair{"in-process", g_direct}, std::pair{"loopback TCP", g_tcp}})
        std::printf("\n%-13s %8.0f records/s, %3.0f %% of the time decoding and storing (goal: under 50 %%)", name, o.rate,
                    o.storageShare * 100);
    std::printf("\npeak memory: %.1f MB before the downloads, %.1f MB after (goal: under 100 MB)\n",
                g_rssBefore / 1024.0, peakRssKb() / 1024.0);
    return 0;
}
