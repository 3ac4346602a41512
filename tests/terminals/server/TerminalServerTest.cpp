// The terminal server against simulated terminals in client mode and bare sockets on 127.0.0.1:
// greeting and binding, keep-alives, pushes stored once and only from registered client-mode
// terminals, reconnects, downloads over a server connection while the terminal pushes, offline
// marks and a clean stop with terminals connected.

#include "ServerTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/commands/UtilityCommands.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TerminalId.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace terminals;
using namespace simterminal;
using namespace servertest;
using testsupport::Backend;

namespace {

// The punch time is 08:00 UTC on 2024-05-06 plus minute minutes; e.g. minute 1 gives the Checktime
// "2024-05-06 08:01:00" checked below.
AttendanceRecord punchOf(quint64 uid, int minute, quint32 workCode = 0)
{
    AttendanceRecord r;
    r.userId = uid;
    r.seconds = RecordSeconds(QDateTime(QDate(2024, 5, 6), QTime(8, 0), Qt::UTC).addSecs(qint64{60} * minute));
    r.verifyMode = 1;
    r.workCode = workCode;
    return r;
}

// Shared because both the test and the SimHost thread running its client hold the terminal.
std::shared_ptr<SimTerminal> simTerminal(quint32 machineNo)
{
    auto t = std::make_shared<SimTerminal>();
    t->withState([&](SimState &s) {
        s.machineNo = machineNo;
        s.model = QStringLiteral("LJ82");
    });
    return t;
}

// Short timings keep failures quick. Handing over the server's peer registry makes a session talk
// over the terminal's own server connection instead of dialling out.
SessionOptions fastOptions(std::shared_ptr<IPeerRegistry> peers)
{
    SessionOptions o;
    o.env.timings.netRespTimeoutMs = 2000;
    o.env.timings.delayMs = 0;
    o.env.timings.peerReconnectWaitMs = 50;
    o.peers = std::move(peers);
    return o;
}

// Runs once per database backend. Terminals 7 and 11 are registered for server connections (11
// with RecStatus 2), 8 only over TCP, and 9 and 12 not at all.
class TerminalServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        addTerminal(database->db(), 1, 7, QStringLiteral("Gate"), core::LinkMode::ServerPeer);
        addTerminal(database->db(), 2, 8, QStringLiteral("Door"), core::LinkMode::Tcp); // reached over TCP, never pushes
        addTerminal(database->db(), 3, 11, QStringLiteral("Out"), core::LinkMode::ServerPeer, 2); // every record counts as out
        server = std::make_unique<TerminalServer>();
        events.watch(*server);
        server->setDatabase(database->info());
        ASSERT_TRUE(server->reloadClientModeTerminals(database->db()));
        // Port 0 lets the system pick a free port; port() reports the one chosen.
        ASSERT_TRUE(server->start(0, QHostAddress::LocalHost)) << server->lastError().toStdString();
        port = server->port();
        ASSERT_NE(port, 0);
    }
    void TearDown() override
    {
        // The clients would otherwise go on reconnecting to a server that is being destroyed.
        host.reset(); // the simulated terminals go before the server
        server.reset();
    }

    SimClientConnector *startClient(const std::shared_ptr<SimTerminal> &terminal, SimClientOptions options = {})
    {
        // A delay of 1000 ms is shortened to 100 so that reconnects stay quick; any other value is
        // kept.
        if (options.reconnectDelayMs == 1000)
            options.reconnectDelayMs = 100;
        return host->startClient(terminal, port, options);
    }
    bool boundTo(qint64 machineNo) { return server->peers()->findBound(machineNo) != nullptr; }
    int rows(const QString &where = QString()) { return countRows(database->db(), where); }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    std::unique_ptr<TerminalServer> server;
    std::unique_ptr<SimHost> host = std::make_unique<SimHost>();
    ServerEvents events;
    quint16 port = 0;
};

TEST_P(TerminalServerTest, GreetsEveryConnectionAndBindsByTheGreetingReply)
{
    RawPeer peer(port);
    // The 10-byte greeting the server sends unasked to every new connection.
    EXPECT_EQ(peer.read(10), QByteArray::fromHex("A500000000380000 93D6"));

    // A greeting reply from id 7 binds the connection to machine 7, which SetUp registered as
    // client number 1.
    peer.write(BuildReply(7, cmd::GreetingReply, 0, QByteArray(6, '\0')));
    ASSERT_TRUE(waitUntil([&] { return !events.online.empty(); }));
    EXPECT_EQ(events.online.front(), std::make_pair(1, qint64(7)));
    const std::vector<PeerInfo> peers = server->connections();
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_EQ(peers[0].machineIdText, "7");
    EXPECT_EQ(peers[0].clientNumberText, "1");
    EXPECT_EQ(peers[0].peerIp, "127.0.0.1");
    EXPECT_TRUE(boundTo(7));
}

TEST_P(TerminalServerTest, KeepAlivesAreAnsweredAndBind)
{
    RawPeer peer(port);
    peer.read(10);
    // The keep-alive carries the payload 0102; the 11-byte answer is checked byte for byte.
    peer.write(BuildRequest(7, cmd::KeepAlive, QByteArray::fromHex("0102")));
    EXPECT_EQ(peer.read(11), QByteArray::fromHex("A500000007FF000000E0FA"));
    EXPECT_TRUE(waitUntil([&] { return boundTo(7); }));

    // A keep-alive without an id is answered too, and binds nothing.
    RawPeer anonymous(port);
    anonymous.read(10);
    anonymous.write(BuildRequest(0, cmd::KeepAlive));
    EXPECT_EQ(anonymous.read(11), KeepAliveAnswerFrame(0));
    // The connection without an id still counts, next to the one bound to 7.
    EXPECT_EQ(server->connectionCount(), 2);
}

TEST_P(TerminalServerTest, BrokenFramesAreDroppedAndTheStreamRecovers)
{
    RawPeer peer(port);
    peer.read(10);
    // The header announces a frame longer than the reader allows, so the reader must give up on it
    // without waiting for the body.
    QByteArray tooLong = BuildReply(7, 0xC0, 0);
    tooLong[7] = char(0x81); // announces 33,024 bytes, beyond the limit of 32,788
    tooLong[8] = char(0x00);
    QByteArray badChecksum = BuildRequest(7, cmd::KeepAlive);
    badChecksum[badChecksum.size() - 1] = char(badChecksum.back() ^ 0x55);
    // Only the first 9 bytes of the over-long frame are sent. They are followed by a keep-alive
    // with a broken checksum, four junk bytes, and one good keep-alive, which is the only thing
    // that may get an answer.
    peer.write(tooLong.left(9) + badChecksum + QByteArray("junk") + BuildRequest(7, cmd::KeepAlive));
    EXPECT_EQ(peer.read(11), KeepAliveAnswerFrame(7));
    // Nothing more within 200 ms.
    EXPECT_EQ(peer.read(1, 200), QByteArray()); // the broken keep-alive got no answer
}

TEST_P(TerminalServerTest, APushIsStoredOnceAndShown)
{
    auto terminal = simTerminal(7);
    SimClientConnector *client = startClient(terminal);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));

    // host->call runs the punch on the SimHost thread that owns the client.
    host->call([&] { client->punch(punchOf(42, 1)); });
    ASSERT_TRUE(waitUntil([&] { return events.punches.size() == 1; }));
    const LivePunch &p = events.punches.front();
    EXPECT_TRUE(p.pushed);
    EXPECT_EQ(p.punch.Userid, "42");
    EXPECT_EQ(p.punch.Checktime.text(), "2024-05-06 08:01:00");
    EXPECT_EQ(p.machineNo, 7);
    EXPECT_EQ(p.clientNumber, 1);
    EXPECT_EQ(p.clientName, "Gate");

    // The same punch again, a punch that carries nothing (work code 0F F0 00) and an invalid record.
    AttendanceRecord invalid = punchOf(43, 2);
    invalid.ffPrefix = true;
    host->call([&] {
        client->punch(punchOf(42, 1));
        client->punch(punchOf(44, 3, 0x0FF000));
        client->punch(invalid);
        client->punch(punchOf(45, 4));
    });
    ASSERT_TRUE(waitUntil([&] { return events.punches.size() == 2; }));
    EXPECT_EQ(events.punches.back().punch.Userid, "45");
    EXPECT_EQ(rows(), 2);
    // Sensorid holds the client number, 1 for the Gate, and the repeated punch left a single row.
    EXPECT_EQ(rows(QStringLiteral(" where Userid = '42' and Sensorid = 1")), 1);
}

TEST_P(TerminalServerTest, PushesKeepTheTerminalsStatusRuleAndOrder)
{
    auto terminal = simTerminal(11);
    SimClientConnector *client = startClient(terminal);
    ASSERT_TRUE(waitUntil([&] { return boundTo(11); }));
    // Thirty punches sent back to back; they must be stored and shown in the order sent.
    host->call([&] {
        for (int i = 0; i < 30; ++i)
            client->punch(punchOf(100 + quint64(i), i));
    });
    ASSERT_TRUE(waitUntil([&] { return events.punches.size() == 30; }));
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(events.punches[size_t(i)].punch.Userid, QString::number(100 + i));
        // Every record is stored as Checktype 1 because terminal 11 is registered with RecStatus
        // 2, and as Sensorid 3, its client number.
        EXPECT_EQ(events.punches[size_t(i)].punch.Checktype, 1);
        EXPECT_EQ(events.punches[size_t(i)].punch.Sensorid, 3);
    }
}

TEST_P(TerminalServerTest, PushesOfTerminalsNotRegisteredInClientModeAreDropped)
{
    // Not registered at all; registered but reached over TCP.
    auto stranger = simTerminal(9);
    auto tcpTerminal = simTerminal(8);
    SimClientConnector *a = startClient(stranger);
    SimClientConnector *b = startClient(tcpTerminal);
    // Both terminals bind, but their pushes must be dropped with a reason naming a pushed record.
    ASSERT_TRUE(waitUntil([&] { return boundTo(9) && boundTo(8); }));
    host->call([&] {
        a->punch(punchOf(50, 1));
        b->punch(punchOf(51, 1));
    });
    ASSERT_TRUE(waitUntil([&] { return events.dropped.filter(QStringLiteral("pushed record")).size() == 2; }));

    // A registered connection that pushes with another terminal's id.
    RawPeer peer(port);
    peer.read(10);
    peer.write(BuildReply(7, cmd::GreetingReply, 0, QByteArray(6, '\0')));
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));
    // The connection is bound to 7, but the push carries id 9, so it makes the third drop.
    peer.write(BuildReply(9, cmd::PushedRecord, 0, EncodeRecord(punchOf(52, 1))));
    ASSERT_TRUE(waitUntil([&] { return events.dropped.filter(QStringLiteral("pushed record")).size() == 3; }));

    // The server answers them as usual.
    peer.write(BuildRequest(7, cmd::KeepAlive));
    EXPECT_EQ(peer.read(11), KeepAliveAnswerFrame(7));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(events.punches.empty());
    // Only machine 7 was ever reported online; 8 and 9 bound without it.
    EXPECT_TRUE(std::none_of(events.online.begin(), events.online.end(), [](auto &o) { return o.second != 7; }));
}

TEST_P(TerminalServerTest, AReconnectReplacesTheOlderConnection)
{
    RawPeer first(port);
    first.read(10);
    first.write(BuildReply(7, cmd::GreetingReply, 0, QByteArray(6, '\0')));
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));
    const auto older = server->peers()->findBound(7);

    RawPeer second(port);
    second.read(10);
    // The second connection with the same id takes over the binding and the first is closed.
    second.write(BuildRequest(7, cmd::KeepAlive)); // a keep-alive replaces it as well
    EXPECT_EQ(second.read(11), KeepAliveAnswerFrame(7));
    EXPECT_TRUE(first.closedByServer());
    ASSERT_TRUE(waitUntil([&] { return server->connectionCount() == 1; }));
    EXPECT_NE(server->peers()->findBound(7), older);
    EXPECT_TRUE(boundTo(7));
    // Lets any queued offline signal arrive before checking that none was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.offline.empty()); // the terminal is still connected
}

TEST_P(TerminalServerTest, ADroppedConnectionIsMarkedOfflineAndEndsAWaitingExchange)
{
    auto terminal = simTerminal(7);
    SimClientOptions slowReturn;
    // A 60 s reconnect delay keeps the dropped client from binding again before the offline
    // checks.
    slowReturn.reconnectDelayMs = 60000;
    SimClientConnector *client = startClient(terminal, slowReturn);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));

    // Makes the terminal leave ReadModel unanswered, so the exchange below waits.
    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, -1});
    auto peer = server->peers()->findBound(7);
    std::atomic<bool> done{false};
    AttemptResult result;
    std::thread exchange([&] {
        ServerPeerLink link(server->peers(), 7, LinkEnv{});
        link.open();
        // The 30 s timeout is far past the 5 s wait below, so only losing the link can end the
        // exchange in time.
        result = link.transact(BuildRequest(TerminalIdFor(7), cmd::ReadModel), 30000);
        done = true;
    });
    // The exchange waits for its reply once the terminal has the request.
    EXPECT_TRUE(waitUntil([&] { return !terminal->requestsOf(cmd::ReadModel).empty(); }));
    host->call([&] { client->drop(); });
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, 5000));
    exchange.join();
    EXPECT_EQ(result.outcome, AttemptResult::Outcome::LinkLost);

    ASSERT_TRUE(waitUntil([&] { return events.offline.size() == 1; }));
    EXPECT_EQ(std::get<0>(events.offline[0]), 1);
    EXPECT_EQ(std::get<1>(events.offline[0]), 7);
    // The offline report carries the time as text in this format.
    EXPECT_TRUE(QDateTime::fromString(std::get<2>(events.offline[0]), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    EXPECT_FALSE(boundTo(7));
}

TEST_P(TerminalServerTest, StatusReportsRaiseTheAlarmAndAreNeverTakenAsReplies)
{
    auto terminal = simTerminal(7);
    SimClientConnector *client = startClient(terminal);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));
    host->call([&] { client->raiseAlarm(true); });
    ASSERT_TRUE(waitUntil([&] { return events.alarms.size() == 1; }));
    EXPECT_EQ(events.alarms[0], 1);

    // A status report ahead of the reply to 0x48 is a report; the status poll's reply is its reply.
    terminal->addFault({cmd::ReadModel, SimFault::StatusBefore});
    TMachineInfo machine;
    machine.ClientNumber = 1;
    machine.MachineNo = 7;
    machine.LinkMode = core::LinkMode::ServerPeer;
    TerminalSession session(machine, fastOptions(server->peers()));
    ASSERT_TRUE(session.ConnectMachine());
    const auto model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->command, quint8(cmd::ReadModel + cmd::kReplyFlag));
    const auto status = session.Command(cmd::StatusPoll);
    ASSERT_TRUE(status);
    // The status poll's reply has the bit the test checks set, since the alarm raised above is
    // still on.
    EXPECT_EQ(quint8(status->data[0]) & 0x02, 0x02);
    // The unsolicited report raised the alarm a second time.
    ASSERT_TRUE(waitUntil([&] { return events.alarms.size() == 2; }));
}

TEST_P(TerminalServerTest, ADownloadOverTheServerConnectionWhileTheTerminalPushes)
{
    auto terminal = simTerminal(7);
    std::vector<AttendanceRecord> stored;
    stored.reserve(80);
    for (int i = 0; i < 80; ++i)
        stored.push_back(punchOf(1000 + quint64(i), i));
    terminal->addRecords(stored);
    SimClientOptions options;
    // A 5 ms keep-alive period makes keep-alives cross the download's exchanges as well.
    options.keepAliveMs = 5;
    SimClientConnector *client = startClient(terminal, options);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));

    // Ten pushes (and now and then an alarm) once the terminal hears each of the first four record
    // batch requests, so that they cross the download's exchanges.
    std::atomic<bool> downloading{true};
    // Push i waits until the terminal has heard more than i/10 ReadRecords requests: pushes 0-9
    // follow the first request, 10-19 the second, and so on. The thread stops once the download
    // has ended.
    std::thread pusher([&] {
        for (int i = 0; downloading && i < 40; ++i) {
            while (downloading && terminal->requestsOf(cmd::ReadRecords).size() <= size_t(i / 10))
                QThread::yieldCurrentThread();
            host->call([&, i] {
                client->punch(punchOf(5000 + quint64(i), i), false);
                // An alarm goes with every seventh push, raised when i is even: raised at 0,
                // cleared at 7, raised at 14.
                if (i % 7 == 0)
                    client->raiseAlarm(i % 2 == 0);
            });
        }
    });

    TMachineInfo machine;
    machine.ClientNumber = 1;
    machine.MachineNo = 7;
    machine.LinkMode = core::LinkMode::ServerPeer;
    machine.Model = QStringLiteral("LJ82");
    TerminalSession session(machine, fastOptions(server->peers()));
    ASSERT_TRUE(session.ConnectMachine());
    RecordStore store(database->db());
    RecordSink sink(store, RecordStorageRules{machine.Model, 0, 1, false});
    CommandContext ctx{session, machine, QStringLiteral("1[Gate]")};
    const bool ok = ReadNewRecords(ctx, sink);
    downloading = false;
    pusher.join();
    session.DisconnectMachine();

    ASSERT_TRUE(ok);
    EXPECT_EQ(sink.RecRead, 80);
    EXPECT_EQ(sink.stored, 80);
    EXPECT_EQ(sink.duplicates, 0);
    // The download left no record marked as new on the terminal.
    EXPECT_EQ(terminal->withState([](SimState &s) { return s.newRecordCount(); }), 0);
    EXPECT_EQ(rows(QStringLiteral(" where cast(Userid as integer) between 1000 and 1079")), 80);
    // Pushed punches are appended to the terminal's records, so whatever exceeds the 80 preloaded
    // ones was pushed; this can be fewer than 40 if the download ended first.
    const size_t pushes = terminal->withState([](SimState &s) { return s.records.size(); }) - 80;
    ASSERT_TRUE(waitUntil([&] { return events.punches.size() == pushes; }));
    // The user ids of downloaded records (1000-1079) and pushed ones (5000 and up) never overlap,
    // so the row count is their plain sum.
    EXPECT_EQ(rows(), int(80 + pushes));
}

TEST_P(TerminalServerTest, StopsCleanlyWithTerminalsConnectedAndAnExchangeWaiting)
{
    std::vector<std::shared_ptr<SimTerminal>> terminals;
    SimClientOptions options;
    options.keepAliveMs = 10;
    options.reconnectDelayMs = 20; // they keep knocking while the server goes
    // Terminal 9 is unregistered but still holds a connection while the server stops.
    for (quint32 id : {7u, 11u, 9u}) {
        terminals.push_back(simTerminal(id));
        startClient(terminals.back(), options);
    }
    ASSERT_TRUE(waitUntil([&] { return boundTo(7) && boundTo(11) && boundTo(9); }));
    terminals[0]->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, -1});

    std::atomic<bool> done{false};
    AttemptResult result;
    std::thread exchange([&] {
        ServerPeerLink link(server->peers(), 7, LinkEnv{});
        link.open();
        result = link.transact(BuildRequest(TerminalIdFor(7), cmd::ReadModel), 30000);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return !terminals[0]->requestsOf(cmd::ReadModel).empty(); }));
    // Destroying the server must close every connection and end the waiting exchange with
    // LinkLost, even while the clients keep reconnecting.
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }, 5000));
    exchange.join();
    EXPECT_EQ(result.outcome, AttemptResult::Outcome::LinkLost);
}

TEST_P(TerminalServerTest, RestartsOnAnotherPort)
{
    auto terminal = simTerminal(7);
    startClient(terminal);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));
    // Starting again while running drops every existing connection, which is reported as the
    // terminal going offline.
    ASSERT_TRUE(server->start(0, QHostAddress::LocalHost));
    EXPECT_EQ(server->connectionCount(), 0);
    EXPECT_TRUE(server->isActive());
    ASSERT_TRUE(waitUntil([&] { return events.offline.size() == 1; }));
    server->stop();
    EXPECT_FALSE(server->isActive());
}

TEST_P(TerminalServerTest, ATerminalKeepsItsConnectionUnderANewMachineNumber)
{
    auto terminal = simTerminal(7);
    SimClientOptions options;
    options.keepAliveMs = 50;
    SimClientConnector *client = startClient(terminal, options);
    ASSERT_TRUE(waitUntil([&] { return boundTo(7); }));

    TMachineInfo machine;
    machine.ClientNumber = 1;
    machine.MachineNo = 7;
    machine.LinkMode = core::LinkMode::ServerPeer;
    machine.Model = QStringLiteral("LJ82");
    // The server is told ahead of the write that 7 may come back as 9.
    server->expectMachineNumber(7, 9);
    {
        TerminalSession session(machine, fastOptions(server->peers()));
        ASSERT_TRUE(session.ConnectMachine());
        CommandContext ctx{session, machine, QStringLiteral("1[Gate]")};
        ASSERT_TRUE(WriteTerminalNumber(ctx, 9));
        EXPECT_EQ(machine.MachineNo, 9);
        EXPECT_EQ(terminal->machineNo(), 9u);
        session.DisconnectMachine();
    }
    // Confirming the change moves the existing connection's binding from 7 to 9.
    EXPECT_TRUE(server->machineNumberChanged(7, 9));
    EXPECT_TRUE(boundTo(9));
    EXPECT_FALSE(boundTo(7));

    // Its keep-alives now carry the new id and the connection stays; requests reach it under 9.
    const int answered = client->keepAliveAnswers();
    // Three keep-alives that carry id 9 must be answered on the same connection without any drop.
    ASSERT_TRUE(waitUntil([&] { return client->keepAliveAnswers() >= answered + 3; }));
    EXPECT_EQ(server->connectionCount(), 1);
    EXPECT_TRUE(events.dropped.isEmpty()) << events.dropped.join(QLatin1Char('\n')).toStdString();
    TerminalSession session(machine, fastOptions(server->peers()));
    ASSERT_TRUE(session.ConnectMachine());
    CommandContext ctx{session, machine, QStringLiteral("1[Gate]")};
    QString number;
    ASSERT_TRUE(ReadTerminalNumber(ctx, number));
    EXPECT_EQ(number, QStringLiteral("9"));
    EXPECT_EQ(client->connects(), 1) << "the same connection all along";

    // A number that was not written leaves the terminal known under its old number only.
    server->expectMachineNumber(9, 12);
    server->machineNumberKept(9, 12);
    RawPeer stranger(port);
    stranger.read(10);
    stranger.write(BuildReply(12, cmd::GreetingReply, 0, QByteArray(6, '\0')));
    ASSERT_TRUE(waitUntil([&] { return !events.dropped.isEmpty(); }));
    EXPECT_TRUE(events.dropped.back().contains(QStringLiteral("12 is not registered"))) << "12 is not registered";
}

// Each test runs against both SQLite and PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, TerminalServerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
