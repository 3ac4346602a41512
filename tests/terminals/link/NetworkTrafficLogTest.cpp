// The traffic log of a session that reads and writes the Wi-Fi and mobile-network settings: every
// password byte is written as "*", in requests and replies, whatever the mobile layout.

#include "LinkTestSupport.h"
#include "platform/Clock.h"
#include "support/TempProgramFolder.h"
#include "terminals/commands/NetworkCommands.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/CommandCodes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace terminals;

namespace {

// " 77 69 ..." as the log writes bytes.
QByteArray logged(const QByteArray &bytes)
{
    // Each byte becomes a space followed by two upper-case hex digits, so the bytes 0x0A 0x1F give
    // " 0A 1F"; a secret is then searched for in the same spaced form the log file uses.
    QByteArray out;
    for (char c : bytes)
        out += ' ' + QByteArray(1, c).toHex().toUpper();
    return out;
}

TEST(NetworkTrafficLog, PasswordsNeverReachTheLog)
{
    testsupport::TempProgramFolder folder;
    const QDateTime now(QDate(2024, 6, 1), QTime(10, 0));
    platform::ManualClock clock{now};
    simterminal::SimHost host;
    auto sim = linktest::simTerminal(6);
    simterminal::SimTcpServer *server = host.startTcpServer(sim);
    ASSERT_NE(server, nullptr);
    TMachineInfo machine;
    machine.MachineNo = 6;
    machine.Address = QStringLiteral("127.0.0.1");
    machine.CommPort = server->port();
    SessionOptions options = linktest::fastOptions();
    options.log = &TrafficLog::instance();
    // The log is a process-wide instance, so it is switched on before the connect, which puts the
    // handshake in the file too, and switched off again before the file is read.
    TrafficLog::instance().setEnableLog(true);
    TerminalSession session(machine, options);
    ASSERT_TRUE(session.ConnectMachine());
    CommandContext ctx{session, machine, QStringLiteral("6[Yard]")};

    const QString wifiPassword = QStringLiteral("Wlan#Secret42");
    ASSERT_TRUE(WriteWifiInfo(ctx, {QStringLiteral("yard-ap"), wifiPassword}));
    WifiSettings wifi;
    ASSERT_TRUE(ReadWifiInfo(ctx, wifi));
    QByteArray record;
    // Both mobile layouts go through a write and a read-back, with a password that differs per
    // layout ("Mob1lePass", "Mob2lePass"), so each one can be searched for on its own.
    for (int layout : {1, 2}) {
        MobileSettings m;
        m.apn = QStringLiteral("apn");
        m.password = QStringLiteral("Mob%1lePass").arg(layout);
        m.layout = layout;
        ASSERT_TRUE(WriteMobileNet(ctx, MobileRecordFromSettings(m)));
        ASSERT_TRUE(ReadMobileNet(ctx, record));
        ASSERT_EQ(MobileSettingsFromRecord(record).password, m.password);
    }
    // A reply of a length the reader still takes as layout 2.
    sim->withState([](simterminal::SimState &s) {
        s.mobileLayout = 2;
        s.mobile = QByteArray(80, '\0');
        s.mobile.replace(60, 9, "OddLength");
        s.mobile += QByteArray(20, '\0');
    });
    // The handler answers with the stored bytes as they are, so the reply carries exactly the
    // 100-byte record set above.
    sim->registerCommand(cmd::ReadMobileNetwork,
                         [](simterminal::SimRequest &r) { return simterminal::SimReply::ok(r.state.mobile); });
    ASSERT_TRUE(ReadMobileNet(ctx, record));
    ASSERT_EQ(MobileSettingsFromRecord(record).password, QStringLiteral("OddLength"));
    session.DisconnectMachine();
    TrafficLog::instance().setEnableLog(false);

    QFile file(TrafficLog::filePath(now.date()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains(logged("yard-ap"))) << "the network name is not a secret";
    // Only the first four bytes of each secret are looked for, so even a partly shown password
    // fails the check.
    for (const QByteArray &secret : {wifiPassword.toLatin1(), QByteArray("Mob1lePass"), QByteArray("Mob2lePass"),
                                    QByteArray("OddLength")})
        EXPECT_FALSE(text.contains(logged(secret.left(4)))) << secret.toStdString();
    // Two Wi-Fi frames (the write request and the read reply) and five mobile frames (two writes,
    // two read-backs and the odd-length read) each carry at least two hidden bytes in a row.
    EXPECT_GE(text.count(" ** **"), 7) << "two Wi-Fi frames and five mobile frames carry hidden bytes";
}

} // namespace
