// The program's side of a TCP terminal (link 1) against the simulated terminal on 127.0.0.1:
// handshake and login, retries, time-outs, broken and cut replies, dropped connections.

#include "LinkTestSupport.h"
#include "support/QtPrinters.h"
#include "terminals/link/TcpLink.h"
#include "terminals/protocol/CommandCodes.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace linktest;

namespace {

constexpr quint32 kId = 0x00012345;

class TcpTerminal : public ::testing::Test {
protected:
    // An empty password means the simulated terminal needs no login. If the server did not start,
    // ASSERT_NE returns from this void helper early, so the machine's port is never filled in.
    void start(const QString &password = {})
    {
        terminal = simTerminal(kId, password);
        server = host.startTcpServer(terminal);
        ASSERT_NE(server, nullptr);
        machine.MachineNo = kId;
        machine.LinkMode = core::LinkMode::Tcp;
        machine.Address = QStringLiteral("127.0.0.1");
        machine.CommPort = server->port();
    }
    // The server's count is read through host.call rather than directly. Each connection the
    // session opens, the first one or a reconnect, adds one.
    int accepted() { return host.call([this] { return server->connectionsAccepted(); }); }

    SimHost host;
    std::shared_ptr<SimTerminal> terminal;
    SimTcpServer *server = nullptr;
    TMachineInfo machine;
};

// A port of 0, or the default of the other device type, is replaced by the type's own default:
// 5010 for fingerprint, 33302 for face. Any other port is kept, so 4370 and 6000 pass through
// unchanged.
TEST(TcpPort, DeviceTypeDecidesTheDefaultPort)
{
    using core::DeviceType;
    EXPECT_EQ(TcpPortFor(DeviceType::Fingerprint, 0), 5010);
    EXPECT_EQ(TcpPortFor(DeviceType::Fingerprint, 33302), 5010);
    EXPECT_EQ(TcpPortFor(DeviceType::Fingerprint, 4370), 4370);
    EXPECT_EQ(TcpPortFor(DeviceType::Fingerprint, 5010), 5010);
    EXPECT_EQ(TcpPortFor(DeviceType::Face, 0), 33302);
    EXPECT_EQ(TcpPortFor(DeviceType::Face, 5010), 33302);
    EXPECT_EQ(TcpPortFor(DeviceType::Face, 6000), 6000);
    // A device type this program does not know counts as the other kind.
    EXPECT_EQ(TcpPortFor(std::nullopt, 0), 33302);
    EXPECT_EQ(TcpPortFor(std::nullopt, 5010), 33302);
}

// With no password on either side, connecting needs only the ReadCounts request of the handshake.
// No Login is sent, and the session is then ready for commands.
TEST_F(TcpTerminal, HandshakeWithoutLogin)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    EXPECT_TRUE(machine.Connected);
    EXPECT_EQ(countOf(*terminal, cmd::ReadCounts), 1);
    EXPECT_EQ(countOf(*terminal, cmd::Login), 0);

    std::optional<Frame> model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->data.startsWith("LJ82"));
}

// One row of the login table: the password the simulated terminal expects, the one stored as
// machine.CommPwd, whether connecting should succeed, and the field expected on the wire.
struct LoginCase {
    const char *name;
    QString terminalPassword;
    QString storedPassword;
    bool ok;
    QByteArray sentPassword; // the password field as sent
};

class TcpLogin : public TcpTerminal, public ::testing::WithParamInterface<LoginCase> {};

// Whatever the outcome, exactly one Login must reach the terminal. The password field starts at
// byte 12 of the recorded login and is twelve bytes long, zero-padded. So "4321" is expected as
// those four digits followed by eight zero bytes.
TEST_P(TcpLogin, PasswordRules)
{
    const LoginCase &c = GetParam();
    start(c.terminalPassword);
    machine.CommPwd = c.storedPassword;
    TerminalSession session(machine, fastOptions());
    EXPECT_EQ(session.ConnectMachine(), c.ok);
    EXPECT_EQ(machine.Connected, c.ok);
    const std::vector<QByteArray> logins = terminal->requestsOf(cmd::Login);
    ASSERT_EQ(logins.size(), 1u) << "a refused login is an answer, not a failure to repeat";
    EXPECT_EQ(logins[0].mid(12), c.sentPassword.leftJustified(12, '\0'));
    if (c.ok) {
        EXPECT_TRUE(session.Command(cmd::ReadModel));
    }
}

// An empty stored password sends 68093, which the terminal in that case also expects. A
// fifteen-character stored password is cut to its first twelve characters before sending.
INSTANTIATE_TEST_SUITE_P(
    Handshake, TcpLogin,
    ::testing::Values(LoginCase{"Right", "4321", "4321", true, "4321"},
                      LoginCase{"Wrong", "4321", "9999", false, "9999"},
                      LoginCase{"EmptyMeansFactoryDefault", "68093", "", true, "68093"},
                      LoginCase{"LongCutAtTwelve", "123456789012", "123456789012345", true, "123456789012"}),
    [](const ::testing::TestParamInfo<LoginCase> &info) { return std::string(info.param.name); });

// A reply with a bad checksum makes the session try again on a new connection. That gives two
// ReadModel requests and two accepted connections. Because each new connection repeats the
// handshake, it also gives two ReadCounts.
TEST_F(TcpTerminal, BadChecksumIsAnsweredByARetryOnANewConnection)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::BadChecksum});
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 2);
    EXPECT_EQ(accepted(), 2);
    EXPECT_EQ(countOf(*terminal, cmd::ReadCounts), 2) << "the reconnect repeats the handshake";
}

// Against a terminal that keeps silent, ExchangePacket gives up after three attempts, each on a
// fresh connection, and leaves the reply empty.
TEST_F(TcpTerminal, SilenceIsAnsweredByTheTimeoutAndThreeAttempts)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, -1});
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(kId, cmd::ReadModel), reply));
    EXPECT_TRUE(reply.isEmpty());
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 3);
    EXPECT_EQ(accepted(), 3);

    // Two silent attempts, then an answer.
    terminal->clearFaults();
    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, 2});
    EXPECT_TRUE(session.Command(cmd::ReadModel));
}

// CutReply sends only part of the reply; for ReadModel the session's retry gets a whole one.
TEST_F(TcpTerminal, ReplyCutInTheMiddle)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::CutReply});
    EXPECT_TRUE(session.Command(cmd::ReadModel)) << "an ordinary command is attempted again";

    // A cut batch of records is not repeated: the caller asks again for the same batch.
    AttendanceRecord punch;
    punch.userId = 7;
    punch.seconds = 1000;
    terminal->addRecords({punch});
    // For ReadRecords the cut reply fails the exchange after a single request. The session stays
    // connected, so the next Command can ask for the batch again.
    terminal->addFault({cmd::ReadRecords, SimFault::CutReply});
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(kId, cmd::ReadRecords, QByteArray::fromHex("0119")), reply));
    EXPECT_EQ(countOf(*terminal, cmd::ReadRecords), 1);
    EXPECT_TRUE(machine.Connected);
    std::optional<Frame> repeat = session.Command(cmd::ReadRecords, QByteArray::fromHex("1019"));
    ASSERT_TRUE(repeat);
    EXPECT_EQ(quint8(repeat->data[0]), 1);
}

// With a password set, the reconnect after the dropped connection has to pass the login again
// before ReadParamPage1 is repeated and answered.
TEST_F(TcpTerminal, DroppedConnectionIsFollowedByAReconnect)
{
    start(QStringLiteral("55"));
    machine.CommPwd = QStringLiteral("55");
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadParamPage1, SimFault::DropConnection});
    std::optional<Frame> page = session.Command(cmd::ReadParamPage1);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->data.startsWith("V1.00"));
    EXPECT_EQ(accepted(), 2);
    EXPECT_EQ(countOf(*terminal, cmd::Login), 2) << "the new connection logs in again";
}

// Deleting the server through host.call leaves nothing to reconnect to. The exchange fails and the
// session marks the machine as no longer connected.
TEST_F(TcpTerminal, TerminalGoneForGood)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    host.call([this] { server->deleteLater(); });
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(kId, cmd::ReadModel), reply));
    EXPECT_FALSE(machine.Connected);
}

TEST_F(TcpTerminal, NobodyListening)
{
    // start() still runs so that the terminal exists; only the port is redirected before the
    // session is built.
    start();
    machine.CommPort = 1; // nothing listens on port 1 of 127.0.0.1
    TerminalSession session(machine, fastOptions());
    EXPECT_FALSE(session.ConnectMachine());
    EXPECT_FALSE(machine.Connected);
}

// A reply's command byte sits at offset 5 and is normally the request's plus 0x80, so ReadModel is
// answered with 0xC8. WrongCommand adds one more, making the reply carry ReadModel + 0x81.
TEST_F(TcpTerminal, WrongReplyCommandIsAReplyButNotAccepted)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::WrongCommand});
    QByteArray reply;
    // ExchangePacket still counts the wrong command as a reply and does not repeat the request, as
    // the single ReadModel shows.
    ASSERT_TRUE(session.ExchangePacket(BuildRequest(kId, cmd::ReadModel), reply));
    EXPECT_EQ(quint8(reply[5]), cmd::ReadModel + 0x80 + 1);
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 1);

    // Command checks the reply's command byte, and here also a return code of 3, and gives no
    // frame for either.
    terminal->addFault({cmd::ReadModel, SimFault::WrongCommand});
    EXPECT_FALSE(session.Command(cmd::ReadModel));

    terminal->addFault({cmd::ReadModel, SimFault::ReturnCode, 3});
    EXPECT_FALSE(session.Command(cmd::ReadModel));
}

// Frames the terminal sends before its reply, pushed or status, are read past. Command still
// returns the 0xC8 reply to ReadModel, also when that reply arrives in pieces.
TEST_F(TcpTerminal, UnsolicitedFramesDuringAnExchange)
{
    start();
    TerminalSession session(machine, fastOptions());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::PushBefore});
    std::optional<Frame> model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->command, 0xC8);

    terminal->addFault({cmd::ReadModel, SimFault::StatusBefore});
    terminal->addFault({cmd::ReadModel, SimFault::Chunked, 5});
    model = session.Command(cmd::ReadModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->command, 0xC8);

    // The status poll is answered with a StatusReport frame whose first data byte is the status
    // set here. ReadModel was sent only twice, so none of the extra frames caused a repeat.
    terminal->withState([](SimState &s) { s.status = 2; });
    std::optional<Frame> status = session.Command(cmd::StatusPoll);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->command, cmd::StatusReport);
    EXPECT_EQ(quint8(status->data[0]), 2);
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 2);
}

} // namespace
