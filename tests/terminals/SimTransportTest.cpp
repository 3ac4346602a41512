// The simulated terminal over real transports: TCP in both directions and a pseudo-terminal line,
// driven by a blocking client on the test's thread while the simulator runs on its own.

#include "TestLink.h"
#include "support/simterminal/SimHost.h"
#include "support/QtPrinters.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <atomic>

using namespace terminals;
using namespace simterminal;
using testlink::TestLink;

namespace {

// Runs SimTerminal objects inside a SimHost and talks to them through TestLink's blocking
// exchanges over loopback TCP, a serial line opened with QSerialPort, and a connection the
// simulator opens itself. Work on the host's own objects, such as sending raw line bytes, setting
// the line clock or reading client counters, goes through host.call. The tests check a scripted
// download of new records, sessions that end with the connection or a quiet line, faults seen
// through a real frame reader with its rejects and unsolicited frames, two terminals sharing one
// line, and the client mode with greetings, keep-alives, pushes and reconnects.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Users run from firstUid upward, one punch each, a minute apart from 770000000 seconds, with
// status alternating 0 and 1, so lists built with the same arguments compare equal to downloaded
// ones.
std::vector<AttendanceRecord> punches(int count, quint64 firstUid)
{
    std::vector<AttendanceRecord> records;
    for (int i = 0; i < count; ++i) {
        AttendanceRecord r;
        r.userId = firstUid + quint64(i);
        r.seconds = 770000000u + quint32(i) * 60;
        r.verifyMode = 1;
        r.status = quint8(i % 2);
        records.push_back(r);
    }
    return records;
}

// Every terminal reports model LJ82; with an empty password, requests go through without a login,
// which the fault tests rely on when they clear it.
std::shared_ptr<SimTerminal> makeTerminal(quint32 machineNo, const QString &password = QString())
{
    auto t = std::make_shared<SimTerminal>();
    t->withState([&](SimState &s) {
        s.machineNo = machineNo;
        s.commPassword = password;
        s.model = QStringLiteral("LJ82");
    });
    return t;
}

class SimOverTcp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three unmarked punches sit before thirty new ones, so a download of new records must
        // leave out uids 500 to 502.
        terminal = makeTerminal(0x01020304, QStringLiteral("4321"));
        terminal->addRecords(punches(3, 500), false);
        terminal->addRecords(punches(30, 1), true);
        server = host.startTcpServer(terminal);
        ASSERT_NE(server, nullptr);
        connectClient();
    }
    void connectClient()
    {
        // abort drops any earlier connection at once, so each call yields a fresh connection and,
        // with it, a fresh terminal session.
        socket.abort();
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(socket.waitForConnected(3000));
    }

    SimHost host;
    std::shared_ptr<SimTerminal> terminal;
    SimTcpServer *server = nullptr;
    QTcpSocket socket;
};

TEST_F(SimOverTcp, ScriptedDownloadOfNewRecords)
{
    TestLink link(socket);
    const testlink::Download d = testlink::downloadNewRecords(link, 0x01020304, "4321");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.model, QStringLiteral("LJ82"));
    EXPECT_EQ(d.records, punches(30, 1));
    EXPECT_EQ(terminal->snapshot().newRecordCount(), 0);
    // 0x1e is 30, so the clear covers exactly the thirty records downloaded.
    EXPECT_EQ(terminal->requestsOf(cmd::ClearRecords), std::vector<QByteArray>{hex("0200001e")});
    const std::vector<QByteArray> batches = terminal->requestsOf(cmd::ReadRecords);
    // Thirty new records take one read of 25 and then one of 5, the trailing bytes 0x19 and 0x05.
    EXPECT_EQ(batches, (std::vector<QByteArray>{hex("0219"), hex("0005")}));
    EXPECT_TRUE(link.rejects.empty());

    // A new connection is a new session: the login is asked again.
    connectClient();
    TestLink again(socket);
    EXPECT_EQ(again.exchange(0x01020304, cmd::ReadCounts)->returnCode, 1);
}

TEST_F(SimOverTcp, DroppedConnectionMidBatchAndRepeat)
{
    terminal->withState([](SimState &s) { s.commPassword.clear(); });
    // With no password the reads need no login, and the fault drops the connection on the second
    // ReadRecords only.
    terminal->addFault({cmd::ReadRecords, SimFault::DropConnection, 0, 2});
    TestLink link(socket);
    auto first = link.exchange(0x01020304, cmd::ReadRecords, hex("0219"));
    ASSERT_TRUE(first);
    EXPECT_FALSE(link.exchange(0x01020304, cmd::ReadRecords, hex("0005"), 2000));
    // The drop may already have been seen when the exchange times out, so the wait is needed only
    // while the socket still looks connected.
    if (socket.state() != QAbstractSocket::UnconnectedState) {
        EXPECT_TRUE(socket.waitForDisconnected(2000));
    }

    // The cursor survives the reconnect: a repeat gives the batch whose reply was lost.
    connectClient();
    TestLink next(socket);
    // The first batch held uids 1 to 25, so the repeated batch starts at 26, even on the new
    // connection.
    auto repeat = next.exchange(0x01020304, cmd::ReadRecords, hex("1005"));
    ASSERT_TRUE(repeat);
    const auto list = DecodeRecordList(repeat->data);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->front().userId, 26u);
    EXPECT_EQ(server->connectionsAccepted(), 2);
}

TEST_F(SimOverTcp, BrokenAndLateReplies)
{
    terminal->withState([](SimState &s) { s.commPassword.clear(); });
    TestLink link(socket);
    const quint32 id = 0x01020304;

    // None of these faults gives occurrence fields, so each one hits only the next ReadModel.
    terminal->addFault({cmd::ReadModel, SimFault::BadChecksum});
    EXPECT_FALSE(link.exchange(id, cmd::ReadModel, {}, 1000));
    EXPECT_EQ(link.rejects.front(), FrameReader::Verdict::BadChecksum);

    terminal->addFault({cmd::ReadModel, SimFault::WrongId, 0x0A0B0C0D});
    // TestLink returns the frame despite its foreign id and leaves that check to the caller.
    auto wrong = link.exchange(id, cmd::ReadModel);
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->id, 0x0A0B0C0Du);

    terminal->addFault({cmd::ReadModel, SimFault::Silence});
    EXPECT_FALSE(link.exchange(id, cmd::ReadModel, {}, 300));
    // Silence leaves no partial bytes behind, unlike the cut reply that follows.
    EXPECT_EQ(link.pendingBytes(), 0);

    terminal->addFault({cmd::ReadModel, SimFault::CutReply});
    EXPECT_FALSE(link.exchange(id, cmd::ReadModel, {}, 500));
    EXPECT_GT(link.pendingBytes(), 0) << "half a frame waits in the reader";
    // reset throws away the half frame so it cannot merge with the bytes of the next reply.
    link.reset();

    terminal->addFault({cmd::ReadModel, SimFault::Delay, 300});
    QElapsedTimer clock;
    clock.start();
    auto slow = link.exchange(id, cmd::ReadModel, {}, 5000);
    ASSERT_TRUE(slow);
    // The bound is 290 rather than 300 to leave room for timer granularity.
    EXPECT_GE(clock.elapsed(), 290);

    terminal->addFault({cmd::ReadRecords, SimFault::PushBefore});
    // Occurrence 2 puts the chunking on the second ReadRecords, so the first read gets the push
    // ahead of its reply and the second reply arrives in four pieces.
    terminal->addFault({cmd::ReadRecords, SimFault::Chunked, 4, 2});
    auto withPush = link.exchange(id, cmd::ReadRecords, hex("0101"));
    ASSERT_TRUE(withPush);
    EXPECT_EQ(withPush->command, 0xC0);
    // The pushed record is kept in unsolicited instead of being taken as the reply.
    EXPECT_EQ(link.unsolicited.size(), 1u);
    auto chunked = link.exchange(id, cmd::ReadRecords, hex("0001"));
    ASSERT_TRUE(chunked);
    EXPECT_EQ(DecodeRecordList(chunked->data)->size(), 1u);
}

TEST(SimOverPty, ScriptedDownloadWithTwoTerminalsOnOneLine)
{
    SimHost host;
    auto first = makeTerminal(11);
    auto second = makeTerminal(12, QStringLiteral("68093"));
    first->addRecords(punches(27, 100));
    second->addRecords(punches(4, 900));
    // Both terminals share one line, and each answers only frames that carry its own id.
    SimSerialBus *bus = host.startSerialBus({first, second});
    ASSERT_NE(bus, nullptr);

    QSerialPort port(bus->devicePath());
    port.setBaudRate(9600);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    TestLink link(port);

    // Garbage and a push on the line before the first reply.
    host.call([bus] { bus->sendRaw(QByteArray("\x13\x37noise") + BuildReply(11, cmd::PushedRecord, 0, EncodeRecord(punches(1, 5)[0]))); });
    const testlink::Download a = testlink::downloadNewRecords(link, 11, {});
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.records, punches(27, 100));
    EXPECT_EQ(link.unsolicited.size(), 1u);
    EXPECT_FALSE(link.rejects.empty()) << "the noise was skipped";

    const testlink::Download b = testlink::downloadNewRecords(link, 12, "68093");
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.records, punches(4, 900));
    EXPECT_EQ(first->snapshot().newRecordCount(), 0);
    EXPECT_EQ(second->snapshot().newRecordCount(), 0);
    EXPECT_TRUE(first->requestsOf(cmd::Login).empty()) << "each terminal hears only its own frames";

    // A probe on id 0 is answered once, by one terminal.
    auto probe = link.exchange(0, cmd::Greeting);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->raw.size(), 17);
    // No second greeting reply arrives within 200 ms, so the other terminal stayed quiet.
    EXPECT_FALSE(link.waitReply(cmd::Greeting, 200));
}

TEST(SimOverPty, LoginLastsUntilTheLineStaysQuiet)
{
    std::atomic<qint64> lineClockMs{0}; // outlives the host, whose line reads it
    SimHost host;
    auto terminal = makeTerminal(3, QStringLiteral("9"));
    SimSerialBus *bus = host.startSerialBus({terminal});
    ASSERT_NE(bus, nullptr);
    // The bus is set up on the host's thread: a session ends after 150 ms of quiet measured by the
    // test's clock, so time moves only when the test sets lineClockMs.
    host.call([bus, &lineClockMs] {
        bus->setSessionIdleMs(150);
        bus->setClock([&lineClockMs] { return lineClockMs.load(); });
    });
    QSerialPort port(bus->devicePath());
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    TestLink link(port);

    EXPECT_EQ(link.exchange(3, cmd::ReadCounts)->returnCode, 1);
    EXPECT_EQ(link.exchange(3, cmd::Login, testlink::loginData("9"))->returnCode, 0);
    EXPECT_EQ(link.exchange(3, cmd::ReadCounts)->returnCode, 0);
    lineClockMs = 150;
    EXPECT_EQ(link.exchange(3, cmd::ReadCounts)->returnCode, 0) << "quiet for no longer than the idle time";
    // The last activity was at 150 ms, so at 301 the gap is 151 ms, longer than 150; the login is
    // gone and return code 1 asks for it again.
    lineClockMs = 301;
    EXPECT_EQ(link.exchange(3, cmd::ReadCounts)->returnCode, 1) << "a quiet line ends the session";
}

TEST(SimClientMode, GreetingKeepAlivesPushesAndRequestsOnOneConnection)
{
    // Here the program side listens and the simulator connects to it, on a port the system picks.
    QTcpServer programServer;
    ASSERT_TRUE(programServer.listen(QHostAddress::LocalHost, 0));
    SimHost host;
    auto terminal = makeTerminal(7);
    terminal->addRecords(punches(2, 40));
    SimClientOptions options;
    // Keep-alives every 50 ms let two arrive quickly; the reconnect delay comes into play only if
    // the connection drops.
    options.keepAliveMs = 50;
    options.reconnectDelayMs = 100;
    SimClientConnector *client = host.startClient(terminal, programServer.serverPort(), options);
    ASSERT_NE(client, nullptr);

    ASSERT_TRUE(programServer.waitForNewConnection(3000));
    QTcpSocket *socket = programServer.nextPendingConnection();
    // The greeting binds the connection, and the terminal answers with its id 7 and six zero
    // bytes.
    socket->write(GreetingFrame());
    TestLink link(*socket);
    auto bound = link.waitReply(cmd::Greeting, 3000);
    ASSERT_TRUE(bound);
    EXPECT_EQ(bound->raw, BuildReply(7, cmd::GreetingReply, 0, QByteArray(6, '\0')));

    // Keep-alives in the request layout, answered in the reply layout.
    FrameReader reader(FrameSource::Terminal);
    int keepAlives = 0;
    QElapsedTimer clock;
    clock.start();
    // The loop stops after two keep-alives or five seconds, and each keep-alive is answered so the
    // client has answers to count.
    while (keepAlives < 2 && clock.elapsed() < 5000 && socket->waitForReadyRead(1000)) {
        reader.append(socket->readAll());
        while (auto item = reader.next())
            if (item->verdict == FrameReader::Verdict::Frame && item->frame.command == cmd::KeepAlive) {
                EXPECT_EQ(item->frame.raw, BuildRequest(7, cmd::KeepAlive));
                ++keepAlives;
                socket->write(KeepAliveAnswerFrame(7));
            }
    }
    EXPECT_EQ(keepAlives, 2);

    AttendanceRecord r = punches(1, 77)[0];
    // punch runs on the host's thread; it stores the record and pushes it as a 25-byte frame.
    host.call([client, r] { client->punch(r); });
    bool pushed = false;
    clock.restart();
    while (!pushed && clock.elapsed() < 5000 && socket->waitForReadyRead(1000)) {
        reader.append(socket->readAll());
        while (auto item = reader.next())
            if (item->verdict == FrameReader::Verdict::Frame && item->frame.command == cmd::PushedRecord) {
                EXPECT_EQ(item->frame.raw.size(), 25);
                EXPECT_EQ(DecodeRecord(item->frame.data), r);
                pushed = true;
            }
    }
    EXPECT_TRUE(pushed);
    // Two earlier punches plus the pushed one make three.
    EXPECT_EQ(terminal->snapshot().records.size(), 3u);

    // The program's requests on the same connection, keep-alives in between.
    TestLink requests(*socket);
    auto counts = requests.exchange(7, cmd::ReadCounts);
    ASSERT_TRUE(counts);
    // The last three bytes of the counts reply read 3, the same count the snapshot gave.
    EXPECT_EQ(counts->data.right(3), hex("000003"));
    EXPECT_TRUE(host.call([client] { return client->keepAliveAnswers(); }) >= 1);
    host.call([client] { client->stop(); });
}

TEST(SimClientMode, ReconnectsAfterADrop)
{
    QTcpServer programServer;
    ASSERT_TRUE(programServer.listen(QHostAddress::LocalHost, 0));
    SimHost host;
    SimClientOptions options;
    options.reconnectDelayMs = 50;
    // With bindWithKeepAlive, the first bytes on each connection are a keep-alive, with no
    // greeting from the program needed.
    options.bindWithKeepAlive = true;
    SimClientConnector *client = host.startClient(makeTerminal(9), programServer.serverPort(), options);
    ASSERT_TRUE(programServer.waitForNewConnection(3000));
    QTcpSocket *first = programServer.nextPendingConnection();
    ASSERT_TRUE(first->waitForReadyRead(3000));
    EXPECT_EQ(first->readAll(), BuildRequest(9, cmd::KeepAlive)) << "bound by a keep-alive at once";

    // drop closes the connection; after the 50 ms delay the client connects again and binds the
    // new connection the same way.
    host.call([client] { client->drop(); });
    ASSERT_TRUE(programServer.waitForNewConnection(3000));
    QTcpSocket *second = programServer.nextPendingConnection();
    ASSERT_TRUE(second->waitForReadyRead(3000)) << "the new connection announces itself too";
    EXPECT_EQ(second->readAll(), BuildRequest(9, cmd::KeepAlive));
    EXPECT_EQ(host.call([client] { return client->connects(); }), 2);
    host.call([client] { client->stop(); });
}

} // namespace
