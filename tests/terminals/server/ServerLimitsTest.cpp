// The terminal server under abuse, on 127.0.0.1: connections that never say who they are or fall
// silent are closed on a driven clock, the number of connections is capped, bad frames close the
// connection and are summed up in the traffic log, a stray start byte does not hold the reader, and
// a flood of pushes against a stalled store pauses reading without losing or doubling a punch.

#include "ServerTestSupport.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/server/RecLock.h"
#include "terminals/server/RefusedIds.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>

using namespace terminals;
using namespace servertest;
using testsupport::Backend;

namespace {

const QDateTime kStart(QDate(2024, 5, 6), QTime(9, 0));

// The program clock, moved only by the test; read on the server thread.
class DrivenClock {
public:
    DrivenClock()
    {
        platform::Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(m_ms.load()); });
    }
    ~DrivenClock() { platform::Clock::setSource(nullptr); }
    void advanceSeconds(qint64 s) { m_ms += s * 1000; }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(m_ms.load()); }

private:
    std::atomic<qint64> m_ms{kStart.toMSecsSinceEpoch()};
};

AttendanceRecord punchOf(quint64 uid)
{
    AttendanceRecord r;
    r.userId = uid;
    r.seconds = RecordSeconds(kStart.addSecs(qint64(uid)));
    r.verifyMode = 1;
    return r;
}

QByteArray keepAlive(quint32 id) { return BuildRequest(id, cmd::KeepAlive); }

class ServerLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<testsupport::SchemaDatabase>(Backend::Sqlite);
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        addTerminal(database->db(), 1, 7, QStringLiteral("Gate"), core::LinkMode::ServerPeer);
        addTerminal(database->db(), 2, 8, QStringLiteral("Door"), core::LinkMode::ServerPeer);
        addTerminal(database->db(), 3, 9, QStringLiteral("Hall"), core::LinkMode::ServerPeer);
        events.watch(server);
        QObject::connect(&server, &TerminalServer::connectionClosed,
                         [this](const QString &, const QString &reason) { closed << reason; });
        server.setDatabase(database->info());
        ASSERT_TRUE(server.reloadClientModeTerminals(database->db()));
    }
    void start(ServerLimits limits)
    {
        limits.sweepIntervalMs = 3600 * 1000; // the test applies the limits itself
        server.setLimits(limits);
        ASSERT_TRUE(server.start(0, QHostAddress::LocalHost)) << server.lastError().toStdString();
    }
    // A peer bound to a terminal by a keep-alive, its answer read.
    std::unique_ptr<RawPeer> boundPeer(quint32 id)
    {
        auto peer = std::make_unique<RawPeer>(server.port());
        peer->read(10);
        peer->write(keepAlive(id));
        EXPECT_EQ(peer->read(11), KeepAliveAnswerFrame(id));
        return peer;
    }
    bool open(RawPeer &peer)
    {
        peer.socket.waitForReadyRead(0);
        return peer.socket.state() == QAbstractSocket::ConnectedState;
    }

    DrivenClock clock;
    std::unique_ptr<testsupport::SchemaDatabase> database;
    TerminalServer server;
    ServerEvents events;
    QStringList closed;
};

TEST_F(ServerLimitsTest, UnidentifiedAndSilentConnectionsAreClosed)
{
    start({});
    RawPeer stranger(server.port());
    EXPECT_EQ(stranger.read(10), GreetingFrame());
    auto terminal = boundPeer(7);
    clock.advanceSeconds(10);
    terminal->write(keepAlive(7));
    ASSERT_EQ(terminal->read(11), KeepAliveAnswerFrame(7));

    clock.advanceSeconds(19); // 29 s after connecting
    server.checkLimits();
    EXPECT_TRUE(open(stranger));
    EXPECT_TRUE(open(*terminal));

    clock.advanceSeconds(2);
    server.checkLimits();
    EXPECT_TRUE(stranger.closedByServer()) << "it did not identify itself in 30 s";
    EXPECT_TRUE(open(*terminal));

    clock.advanceSeconds(158); // 179 s since its last keep-alive
    server.checkLimits();
    EXPECT_TRUE(open(*terminal));
    clock.advanceSeconds(2);
    server.checkLimits();
    EXPECT_TRUE(terminal->closedByServer()) << "silent for three keep-alive periods of 60 s";
    EXPECT_TRUE(waitUntil([&] { return closed.size() == 2 && events.offline.size() == 1; }));
}

// Quick first keep-alives never shorten the silence allowed below that of a terminal that sent a
// single one; a terminal whose own keep-alives come further apart than the standard period is
// allowed three of its own periods.
TEST_F(ServerLimitsTest, TheSilenceLimitIsNeverShorterThanTheStandardOne)
{
    struct Case {
        qint64 firstGapSeconds;
        qint64 limitSeconds;
    };
    for (const Case c : {Case{1, 180}, Case{30, 180}, Case{60, 180}, Case{300, 900}}) {
        SCOPED_TRACE(c.firstGapSeconds);
        server.stop();
        start({});
        auto terminal = boundPeer(7);
        clock.advanceSeconds(c.firstGapSeconds);
        terminal->write(keepAlive(7));
        ASSERT_EQ(terminal->read(11), KeepAliveAnswerFrame(7));
        clock.advanceSeconds(c.limitSeconds - 1);
        server.checkLimits();
        EXPECT_TRUE(open(*terminal));
        clock.advanceSeconds(2);
        server.checkLimits();
        EXPECT_TRUE(terminal->closedByServer());
    }
}

TEST_F(ServerLimitsTest, TheConnectionCountIsCappedUnidentifiedOnesFirst)
{
    ServerLimits limits;
    limits.maxConnections = 3;
    start(limits);
    auto gate = boundPeer(7);
    auto door = boundPeer(8);
    RawPeer stranger(server.port());
    EXPECT_EQ(stranger.read(10), GreetingFrame());
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));

    auto hall = boundPeer(9); // the stranger makes room
    EXPECT_TRUE(stranger.closedByServer());
    EXPECT_TRUE(open(*gate));
    EXPECT_TRUE(open(*door));

    RawPeer late(server.port()); // every connection is a terminal's now
    EXPECT_TRUE(late.closedByServer());
    EXPECT_EQ(late.buffer, QByteArray()) << "refused before the greeting";
    EXPECT_TRUE(open(*gate));
    EXPECT_TRUE(open(*door));
    EXPECT_TRUE(open(*hall));
    EXPECT_EQ(server.connectionCount(), 3);
}

// Any peer on the LAN can answer the greeting with an id that is not registered: such connections
// make room for a registered terminal before anything else, and each id is reported once.
TEST_F(ServerLimitsTest, ConnectionsOfUnregisteredIdsNeverKeepARegisteredTerminalOut)
{
    ServerLimits limits;
    limits.maxConnections = 3;
    start(limits);
    int refused = 0;
    quint32 lastRefused = 0;
    QObject::connect(&server, &TerminalServer::unregisteredRefused, [&](int count, quint32 lastId) {
        refused += count;
        lastRefused = lastId;
    });
    auto gate = boundPeer(7);
    auto strangerA = boundPeer(100);
    auto strangerB = boundPeer(101);
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));

    auto door = boundPeer(8);
    EXPECT_TRUE(strangerA->closedByServer()) << "the oldest connection of an unregistered id makes room";
    EXPECT_TRUE(open(*strangerB));
    auto strangerAAgain = boundPeer(100); // makes room by closing the other stranger
    EXPECT_TRUE(strangerB->closedByServer());
    auto hall = boundPeer(9);
    EXPECT_TRUE(strangerAAgain->closedByServer());
    EXPECT_TRUE(waitUntil([&] { return events.online.size() == 3; }));
    for (RawPeer *terminal : {gate.get(), door.get(), hall.get()})
        EXPECT_TRUE(open(*terminal));

    RawPeer late(server.port()); // every connection is a registered terminal's now
    EXPECT_TRUE(late.closedByServer());
    server.stop(); // tells what is not reported yet
    EXPECT_TRUE(waitUntil([&] { return refused >= 2; }));
    QTest::qWait(50);
    EXPECT_EQ(refused, 2) << "once per id";
    EXPECT_EQ(lastRefused, 101u);
}

// A stream of made-up ids (once about 1,000 a second) costs bounded memory: the ids remembered
// are the last refusedIdsRemembered, oldest out, and what was refused is one count per interval.
TEST(RefusedIds, AHundredThousandIdsCostBoundedMemoryAndOneReportPerInterval)
{
    constexpr int kIds = 100000;
    RefusedIds ids(1024, 60000);
    for (quint32 id = 1; id <= kIds; ++id)
        ids.add(id);
    EXPECT_EQ(ids.remembered(), 1024);
    std::printf("%d distinct unregistered ids: %lld remembered\n", kIds, static_cast<long long>(ids.remembered()));
    const std::optional<RefusedIds::Report> first = ids.due(kStart);
    ASSERT_TRUE(first.has_value()) << "the first report is due at once";
    EXPECT_EQ(first->count, kIds);
    EXPECT_EQ(first->lastId, quint32(kIds));

    ids.add(kIds);     // remembered: not counted again
    ids.add(kIds + 1); // new
    ids.add(1);        // forgotten long ago: counted again
    EXPECT_FALSE(ids.due(kStart.addSecs(59)).has_value()) << "within the interval";
    const std::optional<RefusedIds::Report> second = ids.due(kStart.addSecs(60));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->count, 2);
    EXPECT_EQ(second->lastId, 1u);
    EXPECT_FALSE(ids.due(kStart.addSecs(600)).has_value()) << "nothing refused since";
}

// The refused ids reach err.log as one entry per interval, in its sections and keys (err, errtime,
// lsttime), written by the server's store thread: the test's thread, which owns the server as the
// window does, processes no events while the entry is written.
TEST_F(ServerLimitsTest, RefusedIdsAreWrittenToErrLogOncePerIntervalOffTheOwnersThread)
{
    testsupport::TempProgramFolder folder;
    const QString errLog = folder.file(QStringLiteral("err.log"));
    const QString section = QStringLiteral("TerminalServer unregistered");
    const auto entry = [&](const char *key) {
        return platform::IniFile(errLog).readString(section, QString::fromLatin1(key));
    };
    // Waits for the file without processing this thread's events.
    const auto written = [&](const QString &errtime) {
        for (int i = 0; i < 1000 && entry("errtime") != errtime; ++i)
            QThread::msleep(10);
        return entry("errtime") == errtime;
    };
    const auto strangers = [this](quint32 from, int count) {
        std::unique_ptr<RawPeer> last;
        for (quint32 id = from; id < from + quint32(count); ++id)
            last = boundPeer(id); // closes the connection before it to make room
    };
    ServerLimits limits;
    limits.maxConnections = 1;
    start(limits);

    strangers(1000, 41); // 40 closed to make room
    server.checkLimits();
    const QString firstTime = clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(written(firstTime));
    EXPECT_TRUE(entry("err").contains(QStringLiteral(" 40 "))) << entry("err").toStdString();

    strangers(2000, 30); // 29 of these (1040 closed its own connection)
    clock.advanceSeconds(59);
    server.checkLimits();
    QThread::msleep(100);
    EXPECT_EQ(entry("errtime"), firstTime) << "not again within the interval";
    clock.advanceSeconds(1);
    server.checkLimits();
    const QString secondTime = clock.now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ASSERT_TRUE(written(secondTime));
    EXPECT_TRUE(entry("err").contains(QStringLiteral(" 29 "))) << entry("err").toStdString();
    EXPECT_EQ(entry("lsttime"), firstTime);

    QFile file(errLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qsizetype lines = file.readAll().trimmed().split('\n').size();
    std::printf("69 refused ids in two intervals: err.log holds %lld lines\n", static_cast<long long>(lines));
    EXPECT_LE(lines, 4) << "one section of three keys, however many ids";
}

TEST_F(ServerLimitsTest, BadFramesWithoutAGoodOneCloseTheConnectionAndAreSummedUp)
{
    testsupport::TempProgramFolder folder;
    TrafficLog &log = TrafficLog::instance();
    log.setEnableLog(true);
    log.setRealTimeMode(false);
    server.setTrafficLog(&log);
    start({});
    QByteArray bad = BuildReply(7, 0xC4, 0, QByteArray(2000, '\x11'));
    bad[bad.size() - 1] = char(bad.back() ^ 0x55);

    // Bad frames between good ones are survived; the fourth and later of a run are summed up.
    auto terminal = boundPeer(7);
    terminal->write(bad.repeated(8) + keepAlive(7));
    EXPECT_EQ(terminal->read(11), KeepAliveAnswerFrame(7));
    EXPECT_TRUE(open(*terminal));

    // A run of bad frames with nothing good between ends the connection.
    terminal->write(bad.repeated(12));
    EXPECT_TRUE(terminal->closedByServer());
    auto logged = [] {
        QFile file(TrafficLog::filePath(platform::Clock::now().date()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_TRUE(waitUntil([&] { return logged().contains("E: 7 more"); })) << "written as the connection ends";
    log.setEnableLog(false);

    const QList<QByteArray> lines = logged().split('\n');
    QStringList summaries;
    int whole = 0;
    for (const QByteArray &line : lines) {
        EXPECT_LT(line.size(), 200) << "a bad frame shows its first bytes and its length";
        whole += line.startsWith("E: A5") && line.contains("(2011 bytes)");
        if (line.contains("more bad frames"))
            summaries << QString::fromLatin1(line.trimmed());
    }
    EXPECT_EQ(whole, 6) << "the first three of each run";
    // The first run's are summed up at the good frame, the second's when the connection closes.
    EXPECT_EQ(summaries, (QStringList{"E: 5 more bad frames, 10055 bytes", "E: 7 more bad frames, 14077 bytes"}));
}

TEST_F(ServerLimitsTest, AStrayStartByteDoesNotHoldTheReader)
{
    start({});
    auto terminal = boundPeer(7);
    // A header announcing a long reply that never comes, then a keep-alive.
    terminal->write(QByteArray::fromHex("A500000007C4007D00") + keepAlive(7));
    EXPECT_EQ(terminal->read(11, 200), QByteArray()) << "the keep-alive waits inside the announced frame";
    // The reader gives the start byte up once it waited longer than a reply may take.
    QByteArray answer;
    for (int round = 0; round < 20 && answer.isEmpty(); ++round) {
        clock.advanceSeconds(6);
        server.checkLimits();
        answer = terminal->read(11, 100);
    }
    EXPECT_EQ(answer, KeepAliveAnswerFrame(7));
    EXPECT_TRUE(open(*terminal));
}

// The store stalls (RecLock held, as while a long write runs) and a terminal pushes far more than
// the queue holds: reading its connection pauses, other terminals are still answered, the paused
// connection is never taken for silent, and once the store goes on every punch is stored once.
TEST_F(ServerLimitsTest, AFloodAgainstAStalledStorePausesReadingAndLosesNothing)
{
    ServerLimits limits;
    limits.pushQueueCapacity = 50;
    start(limits);
    QSignalSpy paused(&server, &TerminalServer::readingPaused);
    auto pusher = boundPeer(7);
    auto other = boundPeer(8);

    constexpr int kPushes = 3000;
    std::unique_ptr<QMutexLocker<QMutex>> stall = std::make_unique<QMutexLocker<QMutex>>(&RecLock);
    QByteArray flood;
    for (int i = 0; i < kPushes; ++i)
        flood += BuildReply(7, cmd::PushedRecord, 0, EncodeRecord(punchOf(1000 + quint64(i))));
    pusher->write(flood);
    ASSERT_TRUE(paused.wait(5000) || !paused.isEmpty());
    EXPECT_EQ(paused.last().at(0).toInt(), 1);

    other->write(keepAlive(8));
    EXPECT_EQ(other->read(11), KeepAliveAnswerFrame(8)) << "a terminal that does not push is served";
    clock.advanceSeconds(3600);
    other->write(keepAlive(8));
    EXPECT_EQ(other->read(11), KeepAliveAnswerFrame(8));
    server.checkLimits();
    EXPECT_TRUE(open(*pusher)) << "a connection paused by the server is not silent";
    EXPECT_TRUE(open(*other));

    stall.reset(); // the store goes on
    ASSERT_TRUE(waitUntil([&] { return int(events.punches.size()) == kPushes; }, 30000)) << events.punches.size();
    EXPECT_EQ(countRows(database->db()), kPushes);
    std::set<QString> users;
    for (const LivePunch &p : events.punches)
        users.insert(p.punch.Userid);
    EXPECT_EQ(users.size(), size_t(kPushes)) << "nothing stored twice";
    EXPECT_TRUE(waitUntil([&] { return paused.last().at(0).toInt() == 0; })) << "every connection reads again";
    EXPECT_TRUE(open(*pusher));
}

} // namespace
