// The layouts of the smaller terminal commands: bells, status names, machine number, messages,
// status switching, enrolment and the management cards.

#include "platform/TextCodec.h"
#include "support/QtPrinters.h"
#include "terminals/protocol/MessageCodec.h"
#include "terminals/protocol/StatusSwitchCodec.h"
#include "terminals/protocol/UtilityCodec.h"

#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Hex literal to raw bytes, for comparing encoded requests.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(BellCodec, RowsThenEmptyBellsUpToTheFirstFreeSlot)
{
    const std::vector<BellRow> rows{{QStringLiteral("07:30"), 62}, {QStringLiteral("12:05"), 62},
                                    {QStringLiteral("17:45"), 127}};
    // Five stored bells were loaded (loading stopped at slot 6), three remain.
    const std::vector<QByteArray> sent = BellRequests(rows, 6);
    // Each request is slot, hour, minute and the row's value: "07:30" with 62 gives 01 07 1e 3e.
    // After the three rows, empty bells fill slots 4 to 6, the second argument.
    const std::vector<QByteArray> expected{hex("01071e3e"), hex("020c053e"), hex("03112d7f"),
                                           hex("04000000"), hex("05000000"), hex("06000000")};
    EXPECT_EQ(sent, expected);

    // With 1 as the bound, no empty bells are added, so only the three rows go.
    EXPECT_EQ(BellRequests(rows, 1).size(), 3u) << "nothing was stored: only the rows";
    // Thirty requests are the cap even when the bound is 31, and the last one is slot 0x1e, i.e.
    // 30.
    EXPECT_EQ(BellRequests({}, 31).size(), 30u) << "never more than thirty bells";
    EXPECT_EQ(BellRequests({}, 31).back(), hex("1e000000"));
}

TEST(StatusNamesCodec, TheListEndsAtTheFirstUnnamedStatus)
{
    struct Case {
        QStringList texts;
        QStringList sent;
    };
    // An empty text, "3" at index 3 and "0" at index 0 each end the list, while "2x" is kept.
    const Case cases[] = {
        {{"In", "Out", "Break", "3", "Overtime"}, {"In", "Out", "Break"}},
        {{"In", "", "Break"}, {"In"}},
        {{"0"}, {}},
        {{"In", "Out", "2x"}, {"In", "Out", "2x"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusNamesToSend(c.texts), c.sent) << c.texts.join(',').toStdString();

    QStringList sixteen;
    for (int i = 0; i < 20; ++i)
        sixteen << QStringLiteral("S%1").arg(i);
    // Twenty names are cut to sixteen.
    EXPECT_EQ(StatusNamesToSend(sixteen).size(), 16);
}

TEST(StatusNamesCodec, SlotsByTextForm)
{
    // Code page 936 makes narrow names GBK-encoded.
    platform::setSystemCodePage(936);
    const QStringList names{QStringLiteral("In"), QStringLiteral("Out"), QStringLiteral("外出")};
    const QByteArray single = StatusNamesRequest(names, QStringLiteral("LJ82"), false);
    // 161 bytes are a count byte plus 16 slots of 10 bytes; the third name starts at 1 + 2×10 =
    // 21.
    ASSERT_EQ(single.size(), 161);
    EXPECT_EQ(quint8(single[0]), 3);
    EXPECT_EQ(single.mid(1, 10), QByteArray("In").leftJustified(10, '\0'));
    EXPECT_EQ(single.mid(21, 10), hex("cdE2b3f6").leftJustified(10, '\0')) << "GBK";
    EXPECT_EQ(single.mid(31), QByteArray(130, '\0'));

    const QByteArray wide = StatusNamesRequest(names, QStringLiteral("LJ82"), true);
    // Wide slots are 20 bytes: 1 + 16×20 = 321, and offset 21 is the second slot, holding "Out".
    ASSERT_EQ(wide.size(), 321);
    EXPECT_EQ(wide.mid(21, 20), hex("004f00750074").leftJustified(20, '\0')) << "UTF-16, high byte first";
}

TEST(MachineNumberCodec, FourBytesBothWays)
{
    // Four big-endian bytes: 305419896 is 0x12345678. Text back is the unsigned decimal, and data
    // that is not four bytes gives an empty string.
    EXPECT_EQ(MachineNumberData(305419896), hex("12345678"));
    EXPECT_EQ(MachineNumberText(hex("000000ff")), QStringLiteral("255"));
    EXPECT_EQ(MachineNumberText(hex("ffffffff")), QStringLiteral("4294967295"));
    EXPECT_TRUE(MachineNumberText(hex("0001")).isEmpty());
}

TEST(EnrolCodec, UserTemplateAndStep)
{
    // The first argument goes as five big-endian bytes (4660 is 0x1234), and the second and third
    // as one byte each.
    EXPECT_EQ(EnrolRequest(4660, 2, 1), hex("0000001234" "02" "01"));
    EXPECT_EQ(EnrolRequest(1, 10, 0), hex("0000000001" "0a" "00"));
}

// Cases show the flag rule: bit 0 is set when the adding card's first byte is non-zero, and bit 1
// when the deleting card's is. For example, FF.. and 00001234 give 01, and 5 and 6 give 00.
TEST(ManagementCardsCodec, FlagByteFollowsTheTerminalsRule)
{
    struct Case {
        const char *add;
        const char *del;
        const char *wire;
    };
    const Case cases[] = {
        // An empty adding card is FF...: its first byte sets 1; a small deleting card sets nothing.
        {"", "4660", "ffffffff" "00001234" "ffffffff" "01"},
        {"", "", "ffffffff" "ffffffff" "ffffffff" "03"},
        {"16777216", "", "01000000" "ffffffff" "ffffffff" "03"},
        {"5", "6", "00000005" "00000006" "ffffffff" "00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ManagementCardsRequest(QString::fromLatin1(c.add), QString::fromLatin1(c.del)), hex(c.wire)) << c.add << "/" << c.del;
    // Non-digit text and 4294967296 (2^32, too big for four bytes) give an empty result.
    EXPECT_FALSE(ManagementCardsRequest(QStringLiteral("12a"), QString()));
    EXPECT_FALSE(ManagementCardsRequest(QString(), QStringLiteral("4294967296")));
}

TEST(MessageCodec, PagesByModel)
{
    struct Case {
        const char *model;
        int pages;
    };
    // Only the listed exact names get four pages; "K8 PRO2", "K8", "LJ82" and an empty model get
    // one.
    const Case cases[] = {{"K8 PRO", 4}, {"K8PRO2", 4}, {"SU846A", 4}, {"FACE7", 4}, {"Z48PRO", 4},
                          {"K8", 1},     {"K8 PRO2", 1}, {"LJ82", 1}, {"", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(MessagePageCount(QString::fromLatin1(c.model)), c.pages) << c.model;
}

TEST(MessageCodec, EmptyEntriesAreSkippedAndIdsCountByPage)
{
    // A page is 50 entries of 11 bytes; an entry whose first five bytes are FF is empty and
    // skipped.
    QByteArray page(qsizetype{50} * 11, '\0');
    for (int j = 0; j < 50; ++j)
        page.replace(qsizetype{j} * 11, 5, QByteArray(5, '\xFF'));
    // Five-byte user id (0 for everybody), then start and end dates as year-2000, month, day: 18
    // 01 02 is 2024-01-02.
    page.replace(0, 11, hex("0000000000" "180102" "18011f")); // for everybody
    page.replace(qsizetype{3} * 11, 11,
                 hex("0000001234"
                     "180305"
                     "190c1f"));
    // Page 2 numbers its entries from 100, so index 0 is id 100 and index 3 is id 103.
    const std::vector<MessageEntry> entries = DecodeMessagePage(page, 2);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 100);
    EXPECT_EQ(entries[0].userId, 0u);
    EXPECT_EQ(entries[0].startDate, QStringLiteral("2024-01-02"));
    EXPECT_EQ(entries[0].endDate, QStringLiteral("2024-01-31"));
    EXPECT_EQ(entries[1].id, 103);
    EXPECT_EQ(entries[1].userId, 4660u);
    EXPECT_EQ(entries[1].endDate, QStringLiteral("2025-12-31"));
}

TEST(MessageCodec, WriteAndReadTheText)
{
    platform::setSystemCodePage(936);
    const OutgoingMessage m{4660, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("Meeting at 9")};
    const QByteArray narrow = MessageWriteRequest(m, QStringLiteral("K8"), false);
    // 59 bytes are the 11-byte user-and-dates header plus 48 text bytes.
    ASSERT_EQ(narrow.size(), 59);
    EXPECT_EQ(narrow.left(11), hex("0000001234" "180301" "18031f"));
    EXPECT_EQ(DecodeMessageText(narrow, QStringLiteral("K8"), false), m.text);

    const QByteArray wide = MessageWriteRequest(m, QStringLiteral("K8"), true);
    // Wide text takes 96 bytes (48 UTF-16 units, high byte first), so "Me" is 004d 0065 at offset
    // 11.
    ASSERT_EQ(wide.size(), 107);
    EXPECT_EQ(wide.mid(11, 4), hex("004d0065"));
    EXPECT_EQ(DecodeMessageText(wide, QStringLiteral("K8"), true), m.text);

    // A 60-character text is cut to the 48 characters that fit the narrow layout.
    const OutgoingMessage longText{0, QDate(2024, 1, 1), QDate(2024, 1, 1), QString(60, QLatin1Char('x'))};
    EXPECT_EQ(DecodeMessageText(MessageWriteRequest(longText, QStringLiteral("K8"), false), QStringLiteral("K8"), false),
              QString(48, QLatin1Char('x')));
}

TEST(StatusSwitchCodec, ReplyAndRequestKeepTheirOwnLayouts)
{
    StatusSwitchSlot s;
    for (int k = 0; k < 7; ++k)
        s.days[size_t(k)] = {8, k, 17, 30};
    s.status = 5;
    const QByteArray request = StatusSwitchWriteRequest(3, s);
    // A slot byte, then seven days of start hour, start minute, end hour and end minute (28
    // bytes), then the status; day k = 1 gives 08 01 11 1e.
    ASSERT_EQ(request.size(), 30);
    EXPECT_EQ(quint8(request[0]), 3);
    EXPECT_EQ(request.mid(1, 8), hex("0800111e" "0801111e"));
    EXPECT_EQ(quint8(request[29]), 5) << "the request's status is byte 29";

    // The reply has no slot byte: its status is data byte 28.
    const auto decoded = DecodeStatusSwitchReply(request.mid(1));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, s);
    // One byte short of the 29-byte reply, the data is rejected.
    EXPECT_FALSE(DecodeStatusSwitchReply(request.mid(2)));
}

TEST(StatusSwitchCodec, WeekdayWindowsAndAnswersForAnotherDay)
{
    WeekdaySwitch w{};
    w[0] = {{7, 0, 9, 0}, 0};
    w[1] = {{12, 0, 13, 30}, 3};
    for (size_t k = 2; k < 8; ++k)
        w[k] = {{1, 2, 3, 4}, std::nullopt};
    const QByteArray request = WeekdaySwitchWriteRequest(2, w);
    // A weekday byte, then eight windows of four time bytes plus a status: 1 + 8×5 = 41.
    ASSERT_EQ(request.size(), 41);
    EXPECT_EQ(request.left(11), hex("02" "0700090000" "0c000d1e03"));
    EXPECT_EQ(request.mid(11), QByteArray(30, '\0')) << "a window without a status goes as five zeros";

    // The same bytes as the terminal's answer for Tuesday read back, unselected windows as none.
    QByteArray reply = request;
    // Byte 15 is the status of the third window (bytes 11 to 15), so a value of 9 reads back as no
    // status.
    reply[15] = char(9); // window 3: a status byte above 7
    const auto same = DecodeWeekdaySwitchReply(reply, 2);
    ASSERT_TRUE(same);
    EXPECT_EQ((*same)[1], w[1]);
    EXPECT_EQ((*same)[2].status, std::nullopt);

    // Asked for Tuesday, answered for Friday: every window 00:00 to 00:00 with the first status.
    reply[0] = char(5);
    const auto other = DecodeWeekdaySwitchReply(reply, 2);
    ASSERT_TRUE(other);
    for (const WeekdaySwitchWindow &x : *other)
        EXPECT_EQ(x, (WeekdaySwitchWindow{SwitchWindow{}, 0}));
}

} // namespace
