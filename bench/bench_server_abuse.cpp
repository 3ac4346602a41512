// The terminal server under abuse on 127.0.0.1, while a registered terminal sends a keep-alive every
// 10 ms from a thread of its own and times each answer:
// - crafted streams of 1 MiB on one connection: a header no terminal sends, again and again; the
//   same with a keep-alive between every nine (so that the bad-frame rule never closes it); long
//   reply headers whose announced data hides the next ones. Each is sent 20 times (--runs N), each
//   time on a new connection; prints the median CPU time the server's threads spent on one stream
//   (goal: under 30 ms), in how many runs the largest keep-alive answer delay stayed under 100 ms
//   (goal: all) and the load average at the time (other processes' load stretches the delays);
// - a flood of 4,000,000 pushes from 20 registered terminals, written as fast as TCP takes them.
//   Every push must be stored exactly once; prints the time, the peak memory of the process (goal:
//   under 150 MB: the server stops reading pushing connections while the store is behind) and the
//   largest keep-alive answer delay meanwhile.
// Exits with 1 when a push is lost or doubled. --attacks-only leaves the flood out.

#include "core/database/DbConnection.h"
#include "support/TempProgramFolder.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/protocol/Record.h"
#include "terminals/server/TerminalServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>

using namespace terminals;

namespace {

constexpr quint32 kObserverId = 9999;
constexpr int kFloodTerminals = 20;
constexpr int kFloodPushes = 4000000;
constexpr qint64 kMiB = 1 << 20;

long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU time of the server's threads ("terminal-server", "terminal-server-store"; the kernel keeps
// 15 characters of a thread's name), from the scheduler's statistics.
double serverThreadsCpuMs()
{
    double ms = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("terminal-server"))
            continue;
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            ms += stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return ms;
}

template <typename P>
bool waitUntil(P pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A registered terminal that only keeps its connection alive, timing the answers.
class Observer : public QObject {
public:
    explicit Observer(quint16 port) : m_port(port) {}
    void start()
    {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &Observer::onRead);
        m_socket->connectToHost(QHostAddress::LocalHost, m_port);
        m_clock.start();
        auto *timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                return;
            m_sent.push_back(m_clock.nsecsElapsed());
            m_socket->write(BuildRequest(kObserverId, cmd::KeepAlive));
        });
        timer->start(10);
    }
    std::atomic<qint64> worstNs{0};
    std::atomic<int> answers{0};

private:
    void onRead()
    {
        m_reader.append(m_socket->readAll());
        while (auto item = m_reader.next()) {
            if (item->verdict != FrameReader::Verdict::Frame || item->frame.command != cmd::KeepAliveAnswer || m_sent.empty())
                continue;
            const qint64 delay = m_clock.nsecsElapsed() - m_sent.front();
            m_sent.pop_front();
            ++answers;
            if (delay > worstNs)
                worstNs = delay;
        }
    }
    quint16 m_port;
    QTcpSocket *m_socket = nullptr;
    FrameReader m_reader{FrameSource::Program};
    QElapsedTimer m_clock;
    std::deque<qint64> m_sent;
};

// One attacking connection: writes its bytes as fast as the socket takes them and notes the end.
class Attack : public QObject {
public:
    Attack(quint16 port, QByteArray bytes) : m_port(port), m_bytes(std::move(bytes)) {}
    void start()
    {
        auto *socket = new QTcpSocket(this);
        // The greeting says that the server took the connection up: only then the stream starts.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            socket->readAll();
            if (!std::exchange(m_started, true))
                socket->write(m_bytes);
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost(); // the server reads to the end, then sees it go
        });
        connect(socket, &QTcpSocket::disconnected, this, [this] { done = true; });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) { done = true; });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }
    std::atomic<bool> done{false};

private:
    quint16 m_port;
    QByteArray m_bytes;
    bool m_started = false;
};

// Terminals that push their share of the flood, a chunk whenever their socket has room.
class Flood : public QObject {
public:
    explicit Flood(quint16 port) : m_port(port) {}
    void start()
    {
        for (int t = 0; t < kFloodTerminals; ++t) {
            auto *socket = new QTcpSocket(this);
            const quint32 id = quint32(1000 + t);
            auto pushed = std::make_shared<int>(0);
            auto fill = [socket, id, pushed] {
                const int share = kFloodPushes / kFloodTerminals;
                while (*pushed < share && socket->bytesToWrite() < qint64{256} * 1024) {
                    QByteArray chunk;
                    for (int i = 0; i < 1000 && *pushed < share; ++i, ++*pushed) {
                        AttendanceRecord r;
                        r.userId = quint64(id) * 1000000 + quint64(*pushed);
                        r.seconds = 800000000u + quint32(*pushed);
                        r.verifyMode = 1;
                        chunk += BuildReply(id, cmd::PushedRecord, 0, EncodeRecord(r));
                    }
                    socket->write(chunk);
                }
            };
            connect(socket, &QTcpSocket::connected, this, [socket, id, fill] {
                socket->write(BuildRequest(id, cmd::KeepAlive)); // says who it is
                fill();
            });
            connect(socket, &QTcpSocket::bytesWritten, this, fill);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
            socket->connectToHost(QHostAddress::LocalHost, m_port);
        }
    }

private:
    quint16 m_port;
};

QByteArray repeatedTo(const QByteArray &pattern, qint64 size)
{
    QByteArray out;
    out.reserve(size + pattern.size());
    while (out.size() < size)
        out += pattern;
    return out;
}

constexpr double kServerGoalMs = 30;
constexpr double kKeepAliveGoalMs = 100;

// The first three fields of /proc/loadavg: the load over 1, 5 and 15 minutes.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).split(QLatin1Char(' ')).mid(0, 3).join(QLatin1Char(' '));
}

struct Figures {
    QString name;
    std::vector<double> serverMs;        // per run
    std::vector<double> worstKeepAliveMs; // per run
    QString load;                        // when the last run ended

    double medianServerMs() const
    {
        std::vector<double> sorted = serverMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
    long runsWithinKeepAliveGoal() const
    {
        return std::count_if(worstKeepAliveMs.begin(), worstKeepAliveMs.end(), [](double ms) { return ms < kKeepAliveGoalMs; });
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool withFlood = !args.contains(QStringLiteral("--attacks-only"));
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 ? std::max(1, args.value(runsAt + 1).toInt()) : 20;
    testsupport::TempProgramFolder folder;
    core::DbConnectionInfo info;
    info.database = folder.file(QStringLiteral("DB/Palvenora.db"));
    const QString name = QStringLiteral("bench-abuse");
    if (!core::openDatabase(info, name).ok) {
        std::printf("no database\n");
        return 1;
    }
    QHash<quint32, ClientModeTerminal> registered;
    for (quint32 id : {kObserverId}) {
        ClientModeTerminal t;
        t.machineNo = id;
        t.clientNumber = 1;
        registered.insert(id, t);
    }
    for (int i = 0; i < kFloodTerminals; ++i) {
        ClientModeTerminal t;
        t.machineNo = 1000 + i;
        t.clientNumber = 2 + i;
        registered.insert(quint32(t.machineNo), t);
    }

    std::vector<Figures> attacks;
    qint64 stored = 0;
    double floodSeconds = 0, floodKeepAliveMs = 0;
    {
        TerminalServer server;
        QObject::connect(&server, &TerminalServer::punchStored, [&](const LivePunch &) { ++stored; });
        server.setDatabase(info);
        server.setClientModeTerminals(registered);
        if (!server.start(0, QHostAddress::LocalHost)) {
            std::printf("cannot listen\n");
            return 1;
        }
        QThread peers;
        peers.start();
        auto *observer = new Observer(server.port());
        observer->moveToThread(&peers);
        QMetaObject::invokeMethod(observer, [observer] { observer->start(); });
        waitUntil([&] { return observer->answers > 10; }, 10000);

        const QByteArray keepAlive = BuildRequest(0, cmd::KeepAlive);
        const std::pair<const char *, QByteArray> patterns[] = {
            {"A5 7D 00, again and again", repeatedTo(QByteArray::fromHex("a57d00"), kMiB)},
            {"the same, a keep-alive after every nine", repeatedTo(QByteArray::fromHex("a57d00").repeated(9) + keepAlive, kMiB)},
            {"long reply headers hiding each other", repeatedTo(QByteArray::fromHex("a500000007c4007d00").repeated(3) + keepAlive, kMiB)},
        };
        for (const auto &[label, bytes] : patterns) {
            Figures figures;
            figures.name = QString::fromLatin1(label);
            for (int run = 0; run < runs; ++run) {
                observer->worstNs = 0;
                const double before = serverThreadsCpuMs();
                auto *attack = new Attack(server.port(), bytes);
                attack->moveToThread(&peers);
                QMetaObject::invokeMethod(attack, [attack] { attack->start(); });
                waitUntil([&] { return attack->done.load(); }, 60000);
                waitUntil([&] { return server.connectionCount() == 1; }, 60000); // the server read it all
                figures.serverMs.push_back(serverThreadsCpuMs() - before);
                figures.worstKeepAliveMs.push_back(observer->worstNs / 1e6);
                QMetaObject::invokeMethod(attack, [attack] { delete attack; }, Qt::BlockingQueuedConnection);
            }
            figures.load = loadAverage();
            attacks.push_back(std::move(figures));
        }

        if (withFlood) {
            observer->worstNs = 0;
            QElapsedTimer flood;
            flood.start();
            auto *pushers = new Flood(server.port());
            pushers->moveToThread(&peers);
            QMetaObject::invokeMethod(pushers, [pushers] { pushers->start(); });
            waitUntil([&] { return stored >= kFloodPushes; }, 1800 * 1000);
            floodSeconds = flood.nsecsElapsed() / 1e9;
            floodKeepAliveMs = observer->worstNs / 1e6;
            QMetaObject::invokeMethod(pushers, [pushers] { delete pushers; }, Qt::BlockingQueuedConnection);
        }
        QMetaObject::invokeMethod(observer, [observer] { delete observer; }, Qt::BlockingQueuedConnection);
        peers.quit();
        peers.wait();
    }
    qint64 rows = 0;
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        q.exec(QStringLiteral("select count(*) from Checkinout"));
        q.next();
        rows = q.value(0).toLongLong();
    }
    core::closeDatabase(name);

    std::printf("crafted streams of 1 MiB, %d runs each (goals: median server time under %.0f ms, keep-alive delay under "
                "%.0f ms in every run):\n",
                runs, kServerGoalMs, kKeepAliveGoalMs);
    for (const Figures &f : attacks)
        std::printf("  %-42s server %6.1f ms (median), keep-alive delay under %.0f ms in %ld of %zu runs "
                    "(largest %.1f ms), load %s\n",
                    qPrintable(f.name), f.medianServerMs(), kKeepAliveGoalMs, f.runsWithinKeepAliveGoal(),
                    f.worstKeepAliveMs.size(), *std::max_element(f.worstKeepAliveMs.begin(), f.worstKeepAliveMs.end()),
                    qPrintable(f.load));
    if (!withFlood)
        return 0;
    std::printf("flood of %d pushes from %d terminals: %.1f s, %lld rows, %lld shown, largest keep-alive delay %.1f ms\n",
                kFloodPushes, kFloodTerminals, floodSeconds, rows, stored, floodKeepAliveMs);
    std::printf("peak memory: %.1f MB (goal: under 150 MB)\n", peakRssKb() / 1024.0);
    const bool exactlyOnce = rows == kFloodPushes && stored == rows;
    if (!exactlyOnce)
        std::printf("FAILED: a push is missing or stored twice\n");
    return exactlyOnce ? 0 : 1;
}
