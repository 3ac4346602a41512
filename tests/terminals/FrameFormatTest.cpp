/*
 * Checks the terminal protocol's building blocks at byte level: the CRC-16, the fixed frames, the
 * request and reply layouts with their lengths, parsing and its refusals, and the rule mapping a
 * machine number to a 32-bit terminal id. It also checks which replies and unsolicited frames an
 * exchange accepts. Expected frames are given as hex literals and compared byte for byte.
 */
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Crc16.h"
#include "terminals/protocol/Frame.h"
#include "terminals/protocol/TerminalId.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces inside some literals
// only split them visually.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(Crc16, CheckValues)
{
    EXPECT_EQ(CalcCRC16("abc"), 0x61DA);
    EXPECT_EQ(CalcCRC16("123456789"), 0x6F91);
    // Empty input gives 0xFFFF. The pointer-and-length overload over the first three bytes must
    // agree with the view overload on "123".
    EXPECT_EQ(CalcCRC16(QByteArrayView()), 0xFFFF);
    const QByteArray bytes = "123456789";
    EXPECT_EQ(CalcCRC16(reinterpret_cast<const quint8 *>(bytes.data()), 3), CalcCRC16("123"));
}

TEST(FrameFormat, FixedFramesAreExact)
{
    EXPECT_EQ(GreetingFrame(), hex("a5000000003800 0093d6"));
    EXPECT_EQ(KeepAliveAnswerFrame(1), hex("a500000001ff00000078c1"));
    // The two answers differ only in the id passed, which changes the id bytes and the checksum.
    EXPECT_EQ(KeepAliveAnswerFrame(7), hex("a500000007ff000000e0fa"));
    EXPECT_EQ(BuildRequest(0, cmd::ReadCard), hex("a50000000079000039 8a"));
    EXPECT_EQ(BuildRequest(0, 0x02), hex("a5000000000200004723")); // LAN search
}

TEST(FrameFormat, LayoutsAndLengths)
{
    const QByteArray request = BuildRequest(0x01020304, cmd::ReadRecords, hex("0219"));
    EXPECT_EQ(request.left(8), hex("a5010203044000 02"));
    // A request is 8 header bytes, then the data, then 2 checksum bytes: 8 + 2 + 2 = 12 here, and
    // 10 with no data as below.
    EXPECT_EQ(request.size(), 12);
    const quint16 crc = CalcCRC16(QByteArrayView(request).first(10));
    EXPECT_EQ(quint8(request[10]), crc & 0xFF) << "checksum low byte first";
    EXPECT_EQ(quint8(request[11]), crc >> 8);

    EXPECT_EQ(BuildRequest(5, cmd::ReadCounts).size(), 10);
    // A reply is one byte longer than a request, and ParseFrame returns that byte as returnCode.
    EXPECT_EQ(BuildReply(5, 0xBC, 0).size(), 11);

    // The largest body a peer may send: a firmware block.
    const QByteArray block(16 + 32768, '\x5a');
    const QByteArray big = BuildRequest(9, cmd::FirmwareBlock, block);
    // 16 header bytes plus 32768 data bytes make 32784 bytes of data, and 32784 + 10 = 32794 once
    // framed; parsing must accept this size.
    EXPECT_EQ(big.size(), 32794);
    const auto parsed = ParseFrame(big, FrameLayout::Request);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->data, block);
}

TEST(FrameFormat, ParseRoundTripAndRejects)
{
    const QByteArray reply = BuildReply(0xA1B2C3D4, 0xC0, 3, hex("0102"));
    const auto frame = ParseFrame(reply, FrameLayout::Reply);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->id, 0xA1B2C3D4u);
    EXPECT_EQ(frame->command, 0xC0);
    EXPECT_EQ(frame->returnCode, 3);
    EXPECT_EQ(frame->data, hex("0102"));
    EXPECT_EQ(frame->raw, reply);

    QByteArray badCrc = reply;
    badCrc[badCrc.size() - 1] = char(badCrc.back() ^ 1);
    QByteArray badStart = reply;
    badStart[0] = 0x5A;
    // The refused inputs are: the last checksum byte flipped, a wrong start byte, one byte short,
    // one byte extra, empty input and the start byte alone. The length must match exactly.
    const QByteArray cases[] = {badCrc, badStart, reply.left(reply.size() - 1), reply + '\0', QByteArray(), hex("a5")};
    for (const QByteArray &bytes : cases)
        EXPECT_FALSE(ParseFrame(bytes, FrameLayout::Reply)) << bytes.toHex().constData();
    // The same bytes read with the other layout fail their checksum or length.
    EXPECT_FALSE(ParseFrame(reply, FrameLayout::Request));
}

TEST(TerminalIdRule, FirstEightHexDigits)
{
    const std::pair<quint64, quint32> cases[] = {
        {0, 0},
        {1, 1},
        {0xFFFFFFFFull, 0xFFFFFFFFu},
        {0x123456789ull, 0x12345678u},        // 9 digits: the last one is dropped
        {0xABCDEF0123ull, 0xABCDEF01u},       // 10 digits
        {0x100000000ull, 0x10000000u},
    };
    for (const auto &[machineNo, id] : cases)
        EXPECT_EQ(TerminalIdFor(machineNo), id) << machineNo;
    // Machine numbers up to 0xFFFFFFFF fit the id unchanged; longer ones are cut to their leading
    // eight hex digits.
    EXPECT_TRUE(MachineNoFitsId(0xFFFFFFFFull));
    EXPECT_FALSE(MachineNoFitsId(0x100000000ull));
    // Id bytes go most significant first, so 0x01020304 becomes 01 02 03 04.
    EXPECT_EQ(TerminalIdBytes(0x01020304), hex("01020304"));
    EXPECT_EQ(TerminalIdFromBytes(hex("fffffffe").constData()), 0xFFFFFFFEu);
}

TEST(FrameFormat, ReplyAcceptanceRules)
{
    struct Case { quint8 request; quint8 replyCommand; quint8 rc; bool accepted; };
    const Case cases[] = {
        {cmd::ReadRecords, 0xC0, 0, true},
        {cmd::ReadRecords, 0xC0, 1, false},
        {cmd::ReadRecords, 0xC1, 0, false},          // wrong command
        {cmd::WriteUsers, 0xA3, 2, true},            // fails only on 1
        {cmd::WriteUsers, 0xA3, 1, false},
        {cmd::WriteLongUsers, 0xF3, 7, true},
        {cmd::WriteTemplate, 0xC5, 1, false},
        {cmd::WriteTemplate, 0xC5, 9, true},
        {cmd::ReadTemplate, 0xC4, 7, true},          // the caller reads the code
        {cmd::Enrol, 0xDC, 3, true},
        {cmd::DeleteUser, 0xCC, 1, true},            // the command byte only
        {cmd::ReadManagementCards, 0x9C, 5, true},
        {cmd::WriteManagementCards, 0x9D, 1, true},
        {cmd::WriteManagementCards, 0x9C, 0, false},
        {cmd::ReadCounts, 0xBC, 1, false},
    };
    // Acceptance depends on the request: a wrong command byte is refused, and which return codes
    // count as failure differs by command, as the cases show.
    for (const Case &c : cases) {
        const auto reply = ParseFrame(BuildReply(1, c.replyCommand, c.rc), FrameLayout::Reply);
        ASSERT_TRUE(reply);
        EXPECT_EQ(IsAcceptedReply(*reply, c.request), c.accepted)
            << std::hex << int(c.request) << " " << int(c.replyCommand) << " rc " << int(c.rc);
    }
    // A request-layout frame is never a reply.
    const auto request = ParseFrame(BuildRequest(1, 0xC0), FrameLayout::Request);
    EXPECT_FALSE(IsAcceptedReply(*request, cmd::ReadRecords));
}

TEST(FrameFormat, UnsolicitedFramesDuringAnExchange)
{
    // A pushed record counts as unsolicited during both ReadRecords and StatusPoll. A status
    // report counts during ReadRecords but not during StatusPoll.
    EXPECT_TRUE(IsUnsolicitedDuring(cmd::PushedRecord, cmd::ReadRecords));
    EXPECT_TRUE(IsUnsolicitedDuring(cmd::PushedRecord, cmd::StatusPoll));
    EXPECT_TRUE(IsUnsolicitedDuring(cmd::StatusReport, cmd::ReadRecords));
    EXPECT_FALSE(IsUnsolicitedDuring(cmd::StatusReport, cmd::StatusPoll));
    EXPECT_FALSE(IsUnsolicitedDuring(0xC0, cmd::ReadRecords));
}

} // namespace
