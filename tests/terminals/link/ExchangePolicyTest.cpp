// The exchange policy apart from the transports: attempts, reconnects, the rule that batched reads
// are not repeated once a reply arrived, the time-out table and the closing flag.

#include "ScriptedLink.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/protocol/TerminalId.h"

#include <gtest/gtest.h>

using namespace terminals;
using core::LinkMode;
using linktest::LinkJournal;
using linktest::ScriptedLink;
using Outcome = AttemptResult::Outcome;

namespace {

// Tests TerminalSession's exchange policy through ScriptedLink. ScriptedLink is a fake transport
// that records each open, close, command and time-out in a shared LinkJournal and answers from the
// journal's script of attempt results. The tests cover how many attempts a command gets and
// whether a failed attempt reopens the link, by link mode and command. They also cover the
// counters handshake and its optional login, how the closing flag and cancellation stop an
// exchange, and the time-out and delay table. The Policy fixture builds sessions whose every link
// writes to one journal, and it ties cancellation to core::Closing.
AttemptResult silence() { return AttemptResult::of(Outcome::NoReply); }
AttemptResult cutReply() { return AttemptResult::of(Outcome::NoReply, true); }
AttemptResult badChecksum() { return AttemptResult::of(Outcome::BadReply, true, QByteArray(12, '\xA5')); }
AttemptResult good() { return AttemptResult::of(Outcome::Reply, true); }

class Policy : public ::testing::Test {
protected:
    SessionOptions options()
    {
        SessionOptions o;
        // Delays are zeroed so retries and reconnects run without sleeping.
        o.env.timings.delayMs = 0;
        o.env.timings.rs485DelayMs = 0;
        o.env.timings.peerReconnectWaitMs = 0;
        o.env.cancelled = [] { return core::Closing.load(); };
        // Every open, including each reconnect, makes a new ScriptedLink on the same journal, so
        // counts add up across links.
        o.makeLink = [this](TMachineInfo &) { return std::make_unique<ScriptedLink>(journal); };
        return o;
    }
    // Connects (handshake without login) and forgets what that did.
    std::unique_ptr<TerminalSession> connected(LinkMode linkMode)
    {
        machine.LinkMode = linkMode;
        auto session = std::make_unique<TerminalSession>(machine, options());
        EXPECT_TRUE(session->ConnectMachine());
        // Clears what the first connect recorded, so each check counts only the exchange under
        // test.
        journal.opens = journal.closes = 0;
        journal.commands.clear();
        journal.timeouts.clear();
        return session;
    }
    int count(quint8 command) const
    {
        return int(std::count(journal.commands.begin(), journal.commands.end(), command));
    }
    void TearDown() override { core::Closing = false; }

    TMachineInfo machine;
    LinkJournal journal;
};

struct PolicyCase {
    const char *name;
    LinkMode linkMode;
    quint8 command;
    std::vector<AttemptResult> script;
    bool ok;
    int attempts;   // requests of the command
    int reconnects; // opens after the first connect
};

class PolicyTable : public Policy, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTable, AttemptsAndReconnects)
{
    const PolicyCase &c = GetParam();
    auto session = connected(c.linkMode);
    journal.script.assign(c.script.begin(), c.script.end());
    // The script answers ReadCounts only when it is the command under test. Otherwise the
    // handshakes of reconnects are answered normally.
    journal.scriptCounts = c.command == cmd::ReadCounts;
    QByteArray reply;
    EXPECT_EQ(session->ExchangePacket(BuildRequest(1, c.command), reply), c.ok);
    EXPECT_EQ(count(c.command), c.attempts);
    EXPECT_EQ(journal.opens, c.reconnects);
    // A failure leaves the last attempt's broken reply in hand, so that the caller sees one came.
    const bool brokenLast = !c.ok && c.script.at(size_t(c.attempts - 1)).outcome == AttemptResult::Outcome::BadReply;
    EXPECT_EQ(reply.isEmpty(), !c.ok && !brokenLast);
    // Each reconnect repeats the handshake.
    EXPECT_EQ(count(cmd::ReadCounts) - (c.command == cmd::ReadCounts ? c.attempts : 0), c.reconnects);
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, PolicyTable,
    ::testing::Values(
        PolicyCase{"TcpFirstTry", LinkMode::Tcp, cmd::ReadModel, {good()}, true, 1, 0},
        PolicyCase{"TcpSilentThenGood", LinkMode::Tcp, cmd::ReadModel, {silence(), good()}, true, 2, 1},
        PolicyCase{"TcpAlwaysSilent", LinkMode::Tcp, cmd::ReadModel, {silence(), silence(), silence()}, false, 3, 2},
        PolicyCase{"SerialRetriesOnOpenLink", LinkMode::Serial, cmd::ReadModel, {silence(), badChecksum(), good()}, true, 3, 0},
        PolicyCase{"UsbSerialRetriesOnOpenLink", LinkMode::UsbSerial, cmd::ReadModel, {silence(), silence(), silence()}, false, 3, 0},
        PolicyCase{"UsbDriveRetriesOnOpenLink", LinkMode::UsbDrive, cmd::ReadModel, {cutReply(), good()}, true, 2, 0},
        PolicyCase{"ServerPeerReconnects", LinkMode::ServerPeer, cmd::ReadModel, {silence(), good()}, true, 2, 1},
        PolicyCase{"CountsGetOneAttempt", LinkMode::Tcp, cmd::ReadCounts, {silence()}, false, 1, 0},
        PolicyCase{"EnrolGetsOneAttempt", LinkMode::Serial, cmd::Enrol, {badChecksum()}, false, 1, 0},
        PolicyCase{"RecordBatchCutReplyNotRepeated", LinkMode::Tcp, cmd::ReadRecords, {cutReply()}, false, 1, 1},
        PolicyCase{"RecordBatchBadChecksumNotRepeated", LinkMode::Serial, cmd::ReadRecords, {badChecksum()}, false, 1, 0},
        PolicyCase{"UserBatchNotRepeated", LinkMode::Tcp, cmd::ReadUsers, {badChecksum()}, false, 1, 1},
        PolicyCase{"LongUserBatchNotRepeated", LinkMode::ServerPeer, cmd::ReadLongUsers, {cutReply()}, false, 1, 1},
        PolicyCase{"RecordBatchWithoutReplyRepeated", LinkMode::Tcp, cmd::ReadRecords, {silence(), silence(), good()}, true, 3, 2},
        PolicyCase{"OtherCommandBadReplyRepeated", LinkMode::Tcp, cmd::ReadParamPage1, {badChecksum(), good()}, true, 2, 1}),
    [](const ::testing::TestParamInfo<PolicyCase> &info) { return std::string(info.param.name); });

TEST_F(Policy, LostConnectionThatCannotBeRestoredFailsEveryAttempt)
{
    auto session = connected(LinkMode::Tcp);
    journal.script = {AttemptResult::of(Outcome::LinkLost)};
    // The link drops and cannot be reopened: the reopen is tried, no second request goes out, and
    // the exchange fails.
    journal.openFails = true;
    QByteArray reply;
    EXPECT_FALSE(session->ExchangePacket(BuildRequest(1, cmd::ReadModel), reply));
    EXPECT_EQ(count(cmd::ReadModel), 1) << "no link, no request";
    EXPECT_EQ(journal.opens, 2);
}

TEST_F(Policy, NothingIsSentOnceTheProgramIsClosing)
{
    auto session = connected(LinkMode::Tcp);
    core::Closing = true;
    QByteArray reply;
    EXPECT_FALSE(session->ExchangePacket(BuildRequest(1, cmd::ReadModel), reply));
    // With Closing set, both the exchange and a new connect fail before anything is sent.
    EXPECT_FALSE(session->ConnectMachine());
    EXPECT_TRUE(journal.commands.empty());
}

TEST_F(Policy, CancelledAttemptEndsTheExchange)
{
    auto session = connected(LinkMode::Tcp);
    journal.script = {AttemptResult::of(Outcome::Cancelled)};
    QByteArray reply;
    EXPECT_FALSE(session->ExchangePacket(BuildRequest(1, cmd::ReadModel), reply));
    EXPECT_EQ(count(cmd::ReadModel), 1);
    // A cancelled attempt ends the exchange with neither a retry nor a reconnect.
    EXPECT_EQ(journal.opens, 0);
}

TEST_F(Policy, HandshakeLogsInOnlyWhenAskedAndNeverReconnectsInside)
{
    machine.LinkMode = LinkMode::Tcp;
    machine.CommPwd = QStringLiteral("1234");
    TerminalSession session(machine, options());
    EXPECT_TRUE(session.ConnectMachine());
    EXPECT_EQ(journal.commands, std::vector<quint8>{cmd::ReadCounts});
    EXPECT_TRUE(machine.Connected);

    // Login asked; the login gets no answer: three attempts on the open link, no reconnect loop.
    journal.commands.clear();
    journal.opens = 0;
    // A counters reply with this return code asks for the login with CommPwd; the first connect's
    // default reply needed none.
    journal.countsReturnCode = 1;
    journal.script = {silence(), silence(), silence()};
    EXPECT_FALSE(session.ConnectMachine());
    EXPECT_EQ(journal.commands, (std::vector<quint8>{cmd::ReadCounts, cmd::Login, cmd::Login, cmd::Login}));
    // The single open is the connect itself; the three silent logins are retried on that link.
    EXPECT_EQ(journal.opens, 1);
    EXPECT_FALSE(machine.Connected);
}

TEST_F(Policy, HandshakeNeedsTheCountersReply)
{
    machine.LinkMode = LinkMode::Serial;
    TerminalSession session(machine, options());
    journal.scriptCounts = true;
    journal.script = {ScriptedLink::reply(cmd::ReadModel, 0)};
    // The only scripted reply answers another command, so the handshake fails and closes its link.
    EXPECT_FALSE(session.ConnectMachine());
    EXPECT_EQ(journal.closes, 1) << "a failed handshake closes what was opened";
}

TEST_F(Policy, UsbDriveHasNoHandshake)
{
    machine.LinkMode = LinkMode::UsbDrive;
    TerminalSession session(machine, options());
    EXPECT_TRUE(session.ConnectMachine());
    EXPECT_TRUE(journal.commands.empty());
}

TEST_F(Policy, TimeoutTable)
{
    ExchangeTimings t;
    t.comRespTimeoutMs = 3000;
    t.netRespTimeoutMs = 5000;
    EXPECT_EQ(ResponseTimeoutMs(cmd::ReadModel, LinkMode::UsbSerial, "K8", t), 3000);
    EXPECT_EQ(ResponseTimeoutMs(cmd::ReadModel, LinkMode::Serial, "K8", t), 3000);
    EXPECT_EQ(ResponseTimeoutMs(cmd::ReadModel, LinkMode::Tcp, "K8", t), 5000);
    EXPECT_EQ(ResponseTimeoutMs(cmd::ReadModel, LinkMode::ServerPeer, "K8", t), 5000);
    // Enrol has its own time-outs, independent of the configured ones. The longer one holds for
    // "FACE702" but not for "face702", so the model match is case-sensitive.
    EXPECT_EQ(ResponseTimeoutMs(cmd::Enrol, LinkMode::Tcp, "K8", t), 30000);
    EXPECT_EQ(ResponseTimeoutMs(cmd::Enrol, LinkMode::Serial, "FACE702", t), 120000);
    EXPECT_EQ(ResponseTimeoutMs(cmd::Enrol, LinkMode::Serial, "face702", t), 30000);

    EXPECT_EQ(DelayBeforeAttemptMs(LinkMode::Serial, t), 270);
    EXPECT_EQ(DelayBeforeAttemptMs(LinkMode::UsbSerial, t), 20);
    EXPECT_EQ(DelayBeforeAttemptMs(LinkMode::Tcp, t), 20);

    core::TBaseSet settings;
    settings.COM_RespTimeout = 4;
    settings.NET_RespTimeout = 7;
    settings.RS485DelayTime = 100;
    settings.DelayTime = 5;
    // The settings hold response time-outs in seconds, and fromSettings turns them into
    // milliseconds: 4 becomes 4000 and 7 becomes 7000.
    const ExchangeTimings s = ExchangeTimings::fromSettings(settings);
    EXPECT_EQ(s.comRespTimeoutMs, 4000);
    EXPECT_EQ(s.netRespTimeoutMs, 7000);
    EXPECT_EQ(DelayBeforeAttemptMs(LinkMode::Serial, s), 105);
}

TEST_F(Policy, TheSessionPassesTheTimeoutOfTheLinkAndModel)
{
    machine.Model = QStringLiteral("FACE7");
    auto session = connected(LinkMode::Serial);
    QByteArray reply;
    session->ExchangePacket(BuildRequest(1, cmd::Enrol), reply);
    session->ExchangePacket(BuildRequest(1, cmd::ReadModel), reply);
    // The journal records each request's time-out. Model "FACE7" on a serial link gets 120000 for
    // Enrol and the serial 3000 for ReadModel.
    EXPECT_EQ(journal.timeouts, (std::vector<int>{120000, 3000}));
}

TEST(LoginData, UserAndPasswordFields)
{
    // Two 12-byte fields: "admin" and the password, each padded with zero bytes to 24 bytes in
    // all.
    EXPECT_EQ(LoginData(QStringLiteral("68093")),
              QByteArray("admin\0\0\0\0\0\0\0" "68093\0\0\0\0\0\0\0", 24));
    // A password longer than 12 characters is cut to 12; an empty one leaves the field all zero
    // bytes.
    EXPECT_EQ(LoginData(QStringLiteral("123456789012345")).mid(12), QByteArray("123456789012"));
    EXPECT_EQ(LoginData(QString()).mid(12), QByteArray(12, '\0'));
}

} // namespace
