// The program's side of serial terminals (links 0 and 2) over a pseudo-terminal line shared with
// simulated terminals, and the COM-number rule.

#include "LinkTestSupport.h"
#include "core/settings/BaseSet.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "terminals/link/ComPorts.h"
#include "terminals/protocol/CommandCodes.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace linktest;

namespace {

// start() registers the bus's pseudo-terminal as COM 3 in the port map. lineTerminal() then
// addresses that line through Address "3", so both must be used together.
class SerialLine : public ::testing::Test {
protected:
    void start(const std::vector<std::shared_ptr<SimTerminal>> &terminals)
    {
        bus = host.startSerialBus(terminals);
        ASSERT_NE(bus, nullptr);
        comPorts.insert(3, bus->devicePath());
    }
    SessionOptions options()
    {
        SessionOptions o = fastOptions();
        o.comPorts = comPorts;
        return o;
    }
    TMachineInfo lineTerminal(quint32 id, const QString &password = {})
    {
        TMachineInfo m;
        m.MachineNo = id;
        m.LinkMode = core::LinkMode::Serial;
        m.Address = QStringLiteral("3");
        m.CommPwd = password;
        return m;
    }

    SimHost host;
    SimSerialBus *bus = nullptr;
    ComPortMap comPorts;
};

// Each terminal is reached by its own session in turn over the shared bus. Only the terminal with
// a password gets a login request. The other terminal neither logs in nor answers requests
// addressed to machine 12.
TEST_F(SerialLine, TwoTerminalsOnOneLineWithAndWithoutLogin)
{
    auto first = simTerminal(11);
    auto second = simTerminal(12, QStringLiteral("777"));
    start({first, second});

    TMachineInfo a = lineTerminal(11);
    {
        TerminalSession session(a, options());
        ASSERT_TRUE(session.ConnectMachine());
        EXPECT_TRUE(session.Command(cmd::ReadModel));
        session.DisconnectMachine();
    }
    TMachineInfo b = lineTerminal(12, QStringLiteral("777"));
    TerminalSession session(b, options());
    ASSERT_TRUE(session.ConnectMachine());
    EXPECT_TRUE(session.Command(cmd::ReadParamPage1));
    EXPECT_EQ(countOf(*first, cmd::Login), 0);
    EXPECT_EQ(countOf(*second, cmd::Login), 1);
    EXPECT_EQ(countOf(*first, cmd::ReadParamPage1), 0) << "only the addressed terminal answers";
}

// A rejected password fails the connect and leaves the machine marked as not connected.
TEST_F(SerialLine, WrongPasswordFails)
{
    start({simTerminal(5, QStringLiteral("1"))});
    TMachineInfo m = lineTerminal(5, QStringLiteral("2"));
    TerminalSession session(m, options());
    EXPECT_FALSE(session.ConnectMachine());
    EXPECT_FALSE(m.Connected);
}

// Each fault spoils one command's reply with extra bytes before it. Both commands still succeed
// with one request each, so the reader skips the noise instead of retrying.
TEST_F(SerialLine, NoiseAndPushesBeforeTheReply)
{
    auto terminal = simTerminal(5);
    start({terminal});
    TMachineInfo m = lineTerminal(5);
    TerminalSession session(m, options());
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, SimFault::GarbageBefore});
    terminal->addFault({cmd::ReadModel, SimFault::PushBefore, 0, 2});
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 2);
}

// Three requests reach the terminal for one successful command, while the counts handshake stays
// at one, so the retries reuse the open line. An exchange that never gets an answer stops after
// three more requests, 3 + 3 = 6.
TEST_F(SerialLine, RetriesStayOnTheOpenLine)
{
    auto terminal = simTerminal(5);
    start({terminal});
    TMachineInfo m = lineTerminal(5);
    TerminalSession session(m, options());
    ASSERT_TRUE(session.ConnectMachine());

    terminal->addFault({cmd::ReadModel, SimFault::BadChecksum});
    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 2});
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 3);
    EXPECT_EQ(countOf(*terminal, cmd::ReadCounts), 1) << "no second handshake on a serial line";

    terminal->addFault({cmd::ReadModel, SimFault::Silence, 0, 1, 3});
    QByteArray reply;
    EXPECT_FALSE(session.ExchangePacket(BuildRequest(5, cmd::ReadModel), reply));
    EXPECT_EQ(countOf(*terminal, cmd::ReadModel), 6);

    // A reply that comes after its time-out is not taken for the next request's.
    terminal->addFault({cmd::ReadParamPage2, SimFault::Delay, kReplyWaitMs + 150});
    EXPECT_TRUE(session.Command(cmd::ReadParamPage2)) << "the second attempt's reply";
    // Both replies to 0x32 are on the line before the next request: the late one and the second
    // attempt's, whichever of them the exchange took.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The check waits until the terminal has seen both 0x32 requests and the bus reports
            // everything written, so the stale reply is on the line before the next request.
            return countOf(*terminal, cmd::ReadParamPage2) == 2 && host.call([this] { return bus->allWritten(); });
        },
        5000));
    std::optional<Frame> page1 = session.Command(cmd::ReadParamPage1);
    ASSERT_TRUE(page1);
    // 0xB0 is the page-1 reply; a stale page-2 reply left on the line would have been taken
    // instead if the reader did not match the reply to its request.
    EXPECT_EQ(page1->command, 0xB0);
}

TEST_F(SerialLine, LargeFrameGoesThrough)
{
    auto terminal = simTerminal(5);
    start({terminal});
    TMachineInfo m = lineTerminal(5);
    TerminalSession session(m, options());
    ASSERT_TRUE(session.ConnectMachine());
    // The writer waits until the whole frame has left before the reply time-out starts.
    const QByteArray block(20000, '\x11');
    QByteArray reply;
    EXPECT_TRUE(session.ExchangePacket(BuildRequest(5, cmd::WriteExtendedPage, block), reply));
}

TEST_F(SerialLine, UnknownComNumberOrNonNumericAddressFails)
{
    start({simTerminal(5)});
    TMachineInfo m = lineTerminal(5);
    // A COM name with letters is not a number and cannot be mapped.
    m.Address = QStringLiteral("COM3");
    TerminalSession session(m, options());
    EXPECT_FALSE(session.ConnectMachine());
    // 250 is not in the map, so it falls back to the default device rule, where no device exists.
    m.Address = QStringLiteral("250"); // /dev/ttyS249
    EXPECT_FALSE(session.ConnectMachine());
}

// The scan list offers port 7 (the bus) and port 8 (a missing device). The session finds the
// terminal, stores "7" as the machine's address and then exchanges on it. Exactly one greeting is
// sent, with an empty payload.
TEST_F(SerialLine, UsbSerialScanFindsTheTerminalAndKeepsItsPort)
{
    auto terminal = simTerminal(21);
    start({terminal});
    SessionOptions o = options();
    const QList<ComPort> ports{{7, bus->devicePath()}, {8, QStringLiteral("/nonexistent/tty")}};
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    o.listComPorts = [ports] { return ports; };
    TMachineInfo m;
    m.MachineNo = 21;
    m.LinkMode = core::LinkMode::UsbSerial;
    TerminalSession session(m, o);
    ASSERT_TRUE(session.ConnectMachine());
    EXPECT_EQ(m.Address, QStringLiteral("7"));
    EXPECT_TRUE(session.Command(cmd::ReadModel));
    ASSERT_EQ(countOf(*terminal, cmd::Greeting), 1);
    EXPECT_EQ(terminal->requestsOf(cmd::Greeting)[0], QByteArray());
}

// A probe succeeds only when the machine number matches the terminal on the line; any other number
// gets no answer. A search fails when no port matches, and when the list is empty.
TEST_F(SerialLine, ProbeNeedsTheTerminalsId)
{
    start({simTerminal(21)});
    const ComPort line{7, bus->devicePath()};
    const LinkEnv env = fastOptions().env;
    EXPECT_TRUE(ProbeComPort(line, 21, env));
    EXPECT_FALSE(ProbeComPort(line, 22, env)) << "silence";
    EXPECT_FALSE(FindTerminalComPort({line}, 99, env));
    EXPECT_FALSE(FindTerminalComPort({}, 21, env));
}

TEST_F(SerialLine, ProbeWantsExactlySeventeenBytes)
{
    auto terminal = simTerminal(21);
    start({terminal});
    const ComPort line{7, bus->devicePath()};
    const LinkEnv env = fastOptions().env;
    // A reply that is not 0xB8, then more than 17 bytes (a reply after other bytes, sent in one
    // piece so that no prefix is exactly 17 bytes long).
    terminal->addFault({cmd::Greeting, SimFault::WrongCommand});
    EXPECT_FALSE(ProbeComPort(line, 21, env));
    terminal->addFault({cmd::Greeting, SimFault::GarbageBefore});
    EXPECT_FALSE(ProbeComPort(line, 21, env));
    // Both faults have been used up by the two failed probes, so an undisturbed probe now
    // succeeds.
    EXPECT_TRUE(ProbeComPort(line, 21, env));
}

// Key case and spaces around "=" are ignored ("com12 = ..."). "COMX" with no number, the empty
// COM4 entry and keys not starting with COM are skipped. Numbers not in the map fall back to
// /dev/ttyS(n-1), so 1 gives ttyS0 and 4 gives ttyS3. COM 0 gives an empty path.
TEST(ComNumbers, MapAndDefaultRule)
{
    testsupport::TempProgramFolder folder;
    folder.writeFile(QStringLiteral("Att.ini"),
                     "[CommSetting]\r\nCOM3=/dev/ttyUSB0\r\ncom12 = /dev/ttyACM1\r\nCOMX=/dev/null\r\nCOM4=\r\n"
                     "NET_RespTimeout=5\r\n");
    platform::IniFile ini(folder.file(QStringLiteral("Att.ini")));
    const ComPortMap map = ReadComPortMap(ini);
    EXPECT_EQ(map, (ComPortMap{{3, QStringLiteral("/dev/ttyUSB0")}, {12, QStringLiteral("/dev/ttyACM1")}}));
    EXPECT_EQ(ComDevicePath(3, map), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComDevicePath(12, map), QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(ComDevicePath(1, map), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(ComDevicePath(4, map), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(ComDevicePath(0, map), QString());
}

// A mapped device that exists joins the system list, and a mapped path that does not exist is left
// out.
TEST(ComNumbers, MappedDevicesThatExistJoinTheScanList)
{
    SimHost host;
    SimSerialBus *bus = host.startSerialBus({simTerminal(1)});
    ASSERT_NE(bus, nullptr);
    const QList<ComPort> ports = SystemComPorts({{40, bus->devicePath()}, {41, QStringLiteral("/nonexistent/tty")}});
    EXPECT_TRUE(ports.contains(ComPort{40, bus->devicePath()}));
    for (const ComPort &p : ports)
        EXPECT_NE(p.number, 41);
}

} // namespace

namespace {

// The response time-out is set in seconds and converted to milliseconds (9 gives 9000). The
// default password comes from the ini file when one is given. Without an ini file, the built-in
// default password is used.
TEST(SessionOptions, StandardOptionsComeFromTheSettings)
{
    testsupport::TempProgramFolder folder;
    folder.writeFile(QStringLiteral("Att.ini"), "[CommSetting]\r\nCOM2=/dev/ttyACM0\r\nDefaultCommPwd=111\r\n");
    platform::IniFile ini(folder.file(QStringLiteral("Att.ini")));
    core::TBaseSet settings;
    settings.NET_RespTimeout = 9;
    const SessionOptions o = SessionOptions::standard(settings, &ini);
    EXPECT_EQ(o.comPorts, (ComPortMap{{2, QStringLiteral("/dev/ttyACM0")}}));
    EXPECT_EQ(o.defaultCommPassword, QStringLiteral("111"));
    EXPECT_EQ(o.env.timings.netRespTimeoutMs, 9000);
    EXPECT_NE(o.log, nullptr);
    EXPECT_EQ(SessionOptions::standard(settings, nullptr).defaultCommPassword, QStringLiteral("68093"));
}

} // namespace
