// The terminal traffic log: line formats, hidden secrets, when it writes, and what a session writes.

#include "LinkTestSupport.h"
#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/protocol/FrameReader.h"
#include "terminals/protocol/CommandCodes.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace terminals;
using namespace linktest;

namespace {

// TrafficRequestLine, TrafficReplyLine and TrafficBadReplyLine turn a frame into one text line of
// hex bytes. SecretBytes marks which bytes of a frame those lines replace with **. TrafficLog is a
// single shared instance that writes such lines to one file a day under the program folder's Log
// directory, only when enabled and not in real-time mode. The TrafficFile fixture gives it a
// temporary program folder and a ManualClock fixed at kNow, so every line carries 07:08:09 and
// advancing the clock moves writing to the next day's file.
const QDateTime kNow(QDate(2024, 5, 6), QTime(7, 8, 9));


// A reply line puts a space before each hex byte, and a request line is the time followed by that
// same text, hence the two spaces after 07:08:09. The ReadCounts request has 8 header bytes: A5,
// four id bytes, command 3C and two length bytes. Its last two bytes, the checksum, are shown the
// way a reply line shows them.
TEST(TrafficLines, Formats)
{
    const QByteArray request = BuildRequest(1, cmd::ReadCounts);
    EXPECT_EQ(TrafficRequestLine(request, kNow), QStringLiteral("07:08:09  A5 00 00 00 01 3C 00 00 ") +
              TrafficReplyLine(request.right(2)).mid(1));
    EXPECT_EQ(TrafficReplyLine(QByteArray::fromHex("a5000000019f00")), QStringLiteral(" A5 00 00 00 01 9F 00"));
    EXPECT_EQ(TrafficBadReplyLine(QByteArray::fromHex("a50aff")), QStringLiteral("E: A5 0A FF"));
}

TEST(TrafficLines, SecretsAreHidden)
{
    // The login: password bytes and the checksum hidden, the user name shown.
    const QByteArray login = BuildRequest(1, cmd::Login, LoginData(QStringLiteral("68093")));
    // The login data holds a user name in its first twelve bytes and the password in the next
    // twelve. So the fourteen ** at the end are those twelve password bytes plus the two checksum
    // bytes. 36 38 30 39 33 is 68093 in ASCII hex.
    const QString line = TrafficRequestLine(login, kNow);
    EXPECT_TRUE(line.contains(QStringLiteral(" 61 64 6D 69 6E"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("36 38 30 39 33")));
    EXPECT_TRUE(line.endsWith(QString(QStringLiteral(" **")).repeated(14)));

    // User records: the PIN of each record; the rest shown.
    QByteArray users(1, 2);
    for (int r = 0; r < 2; ++r) {
        QByteArray record(30, '\x11');
        record.replace(5, 3, QByteArray::fromHex("412345"));
        users += record;
    }
    const std::vector<bool> requestMask = SecretBytes(BuildRequest(1, cmd::WriteLongUsers, users), true);
    const std::vector<bool> replyMask = SecretBytes(BuildReply(1, 0xF2, 0, users), false);
    // Lists the data offsets of hidden bytes. It skips the header (8 bytes in a request, 9 in a
    // reply, which also carries a return code) and the two checksum bytes, which are hidden as
    // well.
    auto hiddenAt = [](const std::vector<bool> &mask, int header) {
        std::vector<int> at;
        for (size_t i = size_t(header); i + 2 < mask.size(); ++i)
            if (mask[i])
                at.push_back(int(i) - header);
        return at;
    };
    const std::vector<int> pins{6, 7, 8, 36, 37, 38};
    EXPECT_EQ(hiddenAt(requestMask, 8), pins);
    EXPECT_EQ(hiddenAt(replyMask, 9), pins);
    EXPECT_FALSE(TrafficReplyLine(BuildReply(1, 0xF2, 0, users)).contains(QStringLiteral("41 23 45")));

    // Parameter page 1: the terminal's password in the reply and in the write.
    const QByteArray page1 = QByteArray("V1.00.00") + QByteArray::fromHex("312345 05 03 ff 00 ff");
    EXPECT_EQ(hiddenAt(SecretBytes(BuildReply(1, 0xB0, 0, page1), false), 9), (std::vector<int>{8, 9, 10}));
    EXPECT_EQ(hiddenAt(SecretBytes(BuildRequest(1, cmd::WriteParamPage1, page1.mid(8) + "\xFF\xFF"), true), 8),
              (std::vector<int>{0, 1, 2}));

    // Wi-Fi: the password half.
    const std::vector<bool> wifi = SecretBytes(BuildRequest(1, cmd::WriteWifi, QByteArray(129, 'x')), true);
    EXPECT_EQ(std::count(wifi.begin(), wifi.end(), true), 64 + 2);
    EXPECT_TRUE(wifi[size_t(8 + 65)]);
    EXPECT_FALSE(wifi[size_t(8 + 64)]);

    // Mobile network, both layouts.
    const std::vector<bool> mobile1 = SecretBytes(BuildReply(1, 0x96, 0, QByteArray(108, 'x')), false);
    const std::vector<bool> mobile2 = SecretBytes(BuildRequest(1, cmd::WriteMobileNetwork, QByteArray(80, 'x')), true);
    EXPECT_EQ(std::count(mobile1.begin(), mobile1.end(), true), 40 + 2);
    EXPECT_EQ(std::count(mobile2.begin(), mobile2.end(), true), 18 + 2);

    // Ordinary frames, and frames too short to read, are shown whole.
    const std::vector<bool> model = SecretBytes(BuildReply(1, 0xC8, 0, "K8"), false);
    EXPECT_EQ(std::count(model.begin(), model.end(), true), 0);
    // Two bytes are too few for a header, so nothing is hidden, not even a checksum.
    const std::vector<bool> stub = SecretBytes(QByteArray::fromHex("a501"), true);
    EXPECT_EQ(std::count(stub.begin(), stub.end(), true), 0);
}

// A bad frame is logged with its first bytes and its length, never its whole window; the bytes it
// shows still hide what is secret, also when only its head is at hand.
TEST(TrafficLines, BadFramesShowTheirHeadAndLength)
{
    // 9 header bytes, 32000 data bytes and 2 checksum bytes give the 32011 in the line. The length
    // field 7D 00 is 32000 big-endian.
    const QByteArray big = BuildReply(1, 0xC4, 0, QByteArray(32000, '\x22'));
    const QString line = TrafficBadReplyLine(big);
    EXPECT_TRUE(line.startsWith(QStringLiteral("E: A5 00 00 00 01 C4 00 7D 00 22"))) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QStringLiteral(" 22 ... (32011 bytes)"))) << line.toStdString();
    // There is one space before each of the kBadFrameShown bytes, plus the spaces before "...",
    // before the opening parenthesis and before "bytes".
    EXPECT_EQ(line.count(QLatin1Char(' ')), int(kBadFrameShown) + 3);
    EXPECT_EQ(TrafficBadReplyLine(big.left(kBadFrameShown)), line) << "the length comes from the header";
    // When the bytes at hand are as many as the given length, here 9, the whole frame is shown
    // with no "..." and no byte count.
    EXPECT_EQ(TrafficBadReplyLine(big.left(9), 9), TrafficReplyLine(big.left(9)).prepend(QStringLiteral("E:")));

    // Three user records carry the PIN bytes 41 42 43 at offset 5. Even cut to the head
    // FrameReader keeps of a rejected frame, the PINs that head contains are masked.
    QByteArray users(1, 3);
    for (int r = 0; r < 3; ++r)
        users += QByteArray(5, '\x11') + QByteArray::fromHex("414243") + QByteArray(22, '\x11');
    const QByteArray head = BuildReply(1, 0xA2, 0, users).left(FrameReader::kRejectedHead);
    EXPECT_FALSE(TrafficBadReplyLine(head).contains(QStringLiteral("41 42 43")));
    EXPECT_TRUE(TrafficBadReplyLine(head).contains(QStringLiteral("** ** **")));
}

class TrafficFile : public ::testing::Test {
protected:
    // TrafficLog is one shared instance, so each test's settings are undone here before the next
    // test uses it.
    void TearDown() override
    {
        TrafficLog::instance().setEnableLog(false);
        TrafficLog::instance().setRealTimeMode(false);
        TrafficLog::instance().applySettings(core::TBaseSet{});
    }
    // Reads the file for kNow's date. An empty array stands for an empty file as well as a missing
    // one.
    QByteArray content()
    {
        QFile f(TrafficLog::filePath(kNow.date()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::TempProgramFolder folder;
    platform::ManualClock clock{kNow};
};

// When disabled, nothing is written, and when enabled but in real-time mode, still nothing. Once
// real-time mode is off, request, reply and badReply each add a line ending in CRLF. The file is
// named by date under Log in the program folder and is not readable by group or others.
TEST_F(TrafficFile, WritesOnlyWhenEnabledAndNotInRealTimeMode)
{
    TrafficLog &log = TrafficLog::instance();
    const QByteArray frame = QByteArray::fromHex("a501");
    log.request(frame);
    EXPECT_TRUE(content().isEmpty());

    log.setEnableLog(true);
    log.setRealTimeMode(true);
    log.reply(frame);
    EXPECT_TRUE(content().isEmpty());

    log.setRealTimeMode(false);
    log.request(frame);
    log.reply(frame);
    log.badReply(frame);
    EXPECT_EQ(content(), QByteArray("07:08:09  A5 01\r\n A5 01\r\nE: A5 01\r\n"));
    EXPECT_EQ(TrafficLog::filePath(kNow.date()), folder.path() + QStringLiteral("Log/2024-05-06.txt"));
    EXPECT_EQ(QFile(TrafficLog::filePath(kNow.date())).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // A day later on the manual clock, the next reply goes to the next day's file.
    clock.advanceSeconds(86400);
    log.reply(frame);
    EXPECT_TRUE(QFile::exists(folder.path() + QStringLiteral("Log/2024-05-07.txt"))) << "one file a day";
}

// The 31-byte frame (9 header, 20 data, 2 checksum) gives a line of 31 times three characters plus
// CRLF, 95 bytes. Ten lines fill 950 bytes, and the eleventh would pass 1000. So the LIMIT line is
// written instead and the file stops, giving 11 line ends and a size within the limit plus the
// marker.
TEST_F(TrafficFile, StopsGrowingAtItsSizeLimitWithOneLineSayingSo)
{
    TrafficLog &log = TrafficLog::instance();
    log.setEnableLog(true);
    log.setSizeLimit(1000, QStringLiteral("LIMIT"));
    const QByteArray frame = BuildReply(1, 0xC8, 0, QByteArray(20, 'K')); // 31 bytes: 95 bytes a line
    for (int i = 0; i < 50; ++i)
        log.reply(frame);
    const QByteArray day = content();
    EXPECT_LE(day.size(), 1000 + 7);
    EXPECT_TRUE(day.endsWith("\r\nLIMIT\r\n")) << day.right(40).toStdString();
    EXPECT_EQ(day.count("\r\n"), 1000 / 95 + 1);

    // The limit holds per file, so the next day's file starts afresh with the new reply line.
    clock.advanceSeconds(86400);
    log.reply(frame);
    QFile next(TrafficLog::filePath(kNow.date().addDays(1)));
    ASSERT_TRUE(next.open(QIODevice::ReadOnly));
    EXPECT_EQ(next.readAll(), TrafficReplyLine(frame).toLatin1() + "\r\n") << "a new day, a new file";
}

// A real session logs through TrafficLog once o.log points at it. The terminal needs password
// 24680, so the handshake is ReadCounts, refused, then Login. A bad checksum is then forced on the
// ReadModel reply.
TEST_F(TrafficFile, SessionLogsRequestsAndRepliesWithoutThePassword)
{
    simterminal::SimHost host;
    auto terminal = simTerminal(3, QStringLiteral("24680"));
    simterminal::SimTcpServer *server = host.startTcpServer(terminal);
    ASSERT_NE(server, nullptr);
    TMachineInfo machine;
    machine.MachineNo = 3;
    machine.Address = QStringLiteral("127.0.0.1");
    machine.CommPort = server->port();
    machine.CommPwd = QStringLiteral("24680");
    SessionOptions o = fastOptions();
    o.log = &TrafficLog::instance();
    TrafficLog::instance().setEnableLog(true);

    TerminalSession session(machine, o);
    ASSERT_TRUE(session.ConnectMachine());
    terminal->addFault({cmd::ReadModel, simterminal::SimFault::BadChecksum});
    ASSERT_TRUE(session.Command(cmd::ReadModel));

    // The log starts with the ReadCounts request and its refusal with return code 01. Then come
    // the login with its password masked, the login reply, the ReadModel request (48), and its
    // reply with the bad checksum logged as E:.
    const QList<QByteArray> lines = content().split('\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith("07:08:09  A5 00 00 00 03 3C")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(" A5 00 00 00 03 BC 01")) << "the counters refused until login";
    EXPECT_TRUE(lines[2].startsWith("07:08:09  A5 00 00 00 03 04 00 18 61 64 6D 69 6E"));
    EXPECT_TRUE(lines[2].contains(" ** ** ** ** ** ** ** ** ** ** ** ** ** **\r"));
    EXPECT_TRUE(lines[4].startsWith("07:08:09  A5 00 00 00 03 48"));
    EXPECT_TRUE(lines[5].startsWith("E: A5 00 00 00 03 C8"));
    // The password's ASCII hex appears nowhere in the file.
    EXPECT_FALSE(content().contains("32 34 36 38 30"));
    EXPECT_TRUE(content().endsWith("\r\n"));
}

} // namespace
