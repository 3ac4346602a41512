// The terminal server under load: 200 terminals in client mode connected at once, each pushing 100
// punches (one a millisecond each, as fast as their thread writes) while it sends keep-alives every
// 20 ms. Every punch must be stored exactly once (20,000 rows in a fresh SQLite file); the program
// exits with 1 otherwise, so that a run of it counts. Prints the stored records per second and the largest delay between
// a keep-alive and its answer: the server thread answers keep-alives itself and never waits for the
// database, so that delay stays small while the store thread writes.

#include "core/database/DbConnection.h"
#include "support/TempProgramFolder.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/protocol/Record.h"
#include "terminals/server/TerminalServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>

using namespace terminals;

namespace {

// The 200 terminals and 100 pushes each give the 20,000 rows that the check at the end and the
// printed summary expect.
constexpr int kTerminals = 200;
constexpr int kPushes = 100;
constexpr int kKeepAliveMs = 20;
constexpr int kPushEveryMs = 1; // as fast as the terminals' thread can write

// The terminals' side, all on one thread: each connects, answers the greeting, then pushes a punch
// every few milliseconds and sends keep-alives, timing each answer.
class Terminals : public QObject {
public:
    // Only the port is kept here. Sockets and timers are made in start(), which runs on the thread
    // this object was moved to, so they belong to that thread.
    explicit Terminals(quint16 port) : m_port(port) {}

    void start()
    {
        // Machine numbers run from 1000 to 1199, the same numbers ServerUnderLoad registers as
        // client-mode terminals.
        for (int i = 0; i < kTerminals; ++i) {
            auto peer = std::make_shared<Peer>();
            peer->id = quint32(1000 + i);
            peer->socket = new QTcpSocket(this);
            QTcpSocket *socket = peer->socket;
            // The lambda holds its own copy of the shared_ptr, so the Peer it reads into stays
            // alive as long as this connection exists.
            connect(socket, &QTcpSocket::readyRead, this, [this, peer] { onRead(*peer); });
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            m_peers.push_back(peer);
        }
        m_clock.start();
        auto *pushes = new QTimer(this);
        // Nothing is sent until startPushing() has run. After that, each tick writes at most one
        // punch per bound peer. A peer that is not bound yet still counts as having more to send,
        // so the timer stops only once every peer has pushed all 100.
        connect(pushes, &QTimer::timeout, this, [this, pushes] {
            if (!m_pushing)
                return;
            bool more = false;
            for (auto &peer : m_peers)
                if (peer->bound && peer->pushed < kPushes) {
                    AttendanceRecord r;
                    // The user id packs the machine and the sequence number, so no two of the
                    // 20,000 punches are alike. For example, peer 1000's fifth punch (pushed 4)
                    // gets user 1000004 and seconds 800000004.
                    r.userId = quint64(peer->id) * 1000 + quint64(peer->pushed);
                    r.seconds = 800000000u + quint32(peer->pushed);
                    r.verifyMode = 1;
                    peer->socket->write(BuildReply(peer->id, cmd::PushedRecord, 0, EncodeRecord(r)));
                    ++peer->pushed;
                    more = more || peer->pushed < kPushes;
                } else if (peer->pushed < kPushes) {
                    more = true;
                }
            if (!more)
                pushes->stop();
        });
        pushes->start(kPushEveryMs);
        auto *keepAlives = new QTimer(this);
        // The send time is queued for each peer. Answers come back in order on one TCP stream, so
        // each answer pairs with that peer's oldest outstanding send.
        connect(keepAlives, &QTimer::timeout, this, [this] {
            for (auto &peer : m_peers)
                if (peer->bound) {
                    peer->keepAliveSent.push_back(m_clock.nsecsElapsed());
                    peer->socket->write(BuildRequest(peer->id, cmd::KeepAlive));
                }
        });
        keepAlives->start(kKeepAliveMs);
    }
    void startPushing() { m_pushing = true; }

    // These are atomic because the benchmark thread reads them while the terminals' thread writes
    // them.
    std::atomic<int> bound{0};
    std::atomic<qint64> worstKeepAliveNs{0};
    std::atomic<int> keepAliveAnswers{0};

private:
    struct Peer {
        quint32 id = 0;
        QTcpSocket *socket = nullptr;
        FrameReader reader{FrameSource::Program};
        bool bound = false;
        int pushed = 0;
        std::deque<qint64> keepAliveSent;
    };

    // Appends everything that has arrived, then drains every whole frame the reader holds. Items
    // whose verdict is not Frame are passed over.
    void onRead(Peer &peer)
    {
        peer.reader.append(peer.socket->readAll());
        while (auto item = peer.reader.next()) {
            if (item->verdict != FrameReader::Verdict::Frame)
                continue;
            if (item->frame.command == cmd::Greeting) {
                // The greeting is answered with a six-byte zero payload. From then on, the push
                // and keep-alive timers include this peer.
                peer.socket->write(BuildReply(peer.id, cmd::GreetingReply, 0, QByteArray(6, '\0')));
                peer.bound = true;
                ++bound;
            } else if (item->frame.command == cmd::KeepAliveAnswer && !peer.keepAliveSent.empty()) {
                const qint64 delay = m_clock.nsecsElapsed() - peer.keepAliveSent.front();
                peer.keepAliveSent.pop_front();
                ++keepAliveAnswers;
                // Only the terminals' thread writes the maximum, so the separate compare and store
                // have no second writer to race with.
                if (delay > worstKeepAliveNs)
                    worstKeepAliveNs = delay;
            }
        }
    }

    quint16 m_port;
    QElapsedTimer m_clock;
    std::vector<std::shared_ptr<Peer>> m_peers;
    // A plain bool is enough here because startPushing() is queued to this object's thread, and
    // the timer reads the flag on that same thread.
    bool m_pushing = false;
};

// The results live outside the benchmark so main can print them and choose the exit code after the
// benchmark library returns.
double g_rate = 0;
double g_worstMs = 0;
int g_stored = 0;
int g_rows = 0;
int g_answers = 0;

void ServerUnderLoad(benchmark::State &state)
{
    for (auto _ : state) {
        testsupport::TempProgramFolder folder;
        core::DbConnectionInfo info;
        // A fresh temporary folder for each iteration gives an empty SQLite file. The connection
        // name below is used again later to count the rows.
        info.database = folder.file(QStringLiteral("DB/Palvenora.db"));
        const QString name = QStringLiteral("bench-server");
        if (!core::openDatabase(info, name).ok) {
            state.SkipWithError("no database");
            return;
        }
        QHash<quint32, ClientModeTerminal> registered;
        for (int i = 0; i < kTerminals; ++i) {
            ClientModeTerminal t;
            t.machineNo = 1000 + i;
            t.clientNumber = i + 1;
            t.clientName = QStringLiteral("T%1").arg(i + 1);
            registered.insert(quint32(t.machineNo), t);
        }

        int stored = 0;
        {
            TerminalServer server;
            // Counts every punch the server reports as stored. The total is later compared with
            // the table's row count, which exposes both lost and duplicated punches.
            QObject::connect(&server, &TerminalServer::punchStored, [&](const LivePunch &) { ++stored; });
            server.setDatabase(info);
            server.setClientModeTerminals(registered);
            // Port 0 lets the system pick a free port, which server.port() then reports to the
            // terminals.
            if (!server.start(0, QHostAddress::LocalHost)) {
                state.SkipWithError("cannot listen");
                return;
            }
            QThread clientThread;
            auto *terminals = new Terminals(server.port());
            // The object is moved before the thread starts, and start() is queued to run there.
            // Its sockets and timers are therefore created on the client thread.
            terminals->moveToThread(&clientThread);
            clientThread.start();
            QMetaObject::invokeMethod(terminals, [terminals] { terminals->start(); });
            QElapsedTimer wait;
            wait.start();
            // Waits up to 30 s for every greeting to be answered. Meanwhile it pumps this thread's
            // events, where the server object was created.
            while (terminals->bound < kTerminals && wait.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

            QElapsedTimer run;
            run.start();
            QMetaObject::invokeMethod(terminals, [terminals] { terminals->startPushing(); });
            // Timing begins only after all peers are bound, so connection setup is excluded. The
            // loop ends at 20,000 reported stores or after 120 s.
            while (stored < kTerminals * kPushes && run.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            const qint64 elapsedNs = run.nsecsElapsed();
            QThread::msleep(200); // anything stored twice would show up now
            QCoreApplication::processEvents();

            // The rate uses the time up to the last store, not the 200 ms pause. For example,
            // 20,000 stores in 4 s gives 5,000 records/s.
            g_rate = stored / (double(elapsedNs) / 1e9);
            g_worstMs = terminals->worstKeepAliveNs / 1e6;
            g_answers = terminals->keepAliveAnswers;
            // The atomics are read first. The object is then deleted on its own thread, with this
            // thread blocking until that is done, before the thread is stopped.
            QMetaObject::invokeMethod(terminals, [terminals] { delete terminals; }, Qt::BlockingQueuedConnection);
            clientThread.quit();
            clientThread.wait();
        }
        // Read after the server's scope has ended, so no later store can still change the count.
        g_stored = stored;
        {
            // Passing false reuses the connection opened earlier under this name instead of
            // opening another one.
            QSqlQuery q(QSqlDatabase::database(name, false));
            q.exec(QStringLiteral("select count(*) from Checkinout"));
            q.next();
            g_rows = q.value(0).toInt();
        }
        core::closeDatabase(name);
        // Both conditions must hold: exactly 20,000 rows, and as many reported stores as rows.
        if (g_rows != kTerminals * kPushes || g_stored != g_rows)
            state.SkipWithError("not every punch was stored exactly once");
    }
    state.counters["records/s"] = g_rate;
    state.counters["worst keep-alive ms"] = g_worstMs;
}

// One iteration on real time, because the work is spread across threads and event loops rather
// than this thread's CPU time.
BENCHMARK(ServerUnderLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d terminals x %d punches: %d rows, %d shown, %.0f records/s stored\n", kTerminals, kPushes, g_rows,
                g_stored, g_rate);
    std::printf("largest keep-alive answer delay: %.1f ms over %d answers\n", g_worstMs, g_answers);
    const bool exactlyOnce = g_rows == kTerminals * kPushes && g_stored == g_rows;
    if (!exactlyOnce)
        std::printf("FAILED: a punch is missing or stored twice\n");
    // A failed check exits with 1, so a script running the benchmark can tell.
    return exactlyOnce ? 0 : 1;
}
