/*
 * Checks that DecodeRecord splits a record into a 5-byte user id, 4 bytes of seconds counted from
 * 2000-01-02 00:00:00, a verify byte, a status byte and a 3-byte work code, and that EncodeRecord
 * gives exactly the same bytes back. RecordTime, RecordSeconds and RecordTimeText treat those
 * seconds as wall-clock fields and clamp dates outside the 32-bit range. The list functions put
 * one count byte in front of the records. A seeded random run feeds arbitrary bytes to
 * DecodeRecordList and checks that any list it returns has its fields in range.
 */
#include "terminals/protocol/Record.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace terminals;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the case strings can keep their
// fields apart with spaces.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(RecordCodec, DecodesTheFields)
{
    // attFlag is what attFlag() derives, not the raw verify byte: it is 128 for each FF-prefixed
    // id whatever that byte holds.
    struct Case {
        const char *bytes;
        quint64 userId;
        bool ffPrefix;
        quint8 attFlag;
        const char *time;
        quint8 status;
        bool door;
        quint32 workCode;
    };
    // Status byte 0x81 gives status 1 with the door bit, 0x7f gives 127 without it and 0x8f gives
    // 15 with it. Seconds 0x15180 = 86400 land one day after the epoch, and 0xffffffff reaches
    // 2136-02-08 06:28:15.
    const Case cases[] = {
        // uid 5 bytes | seconds | verify | status | work code
        {"0000000001 00000000 01 00 000000", 1, false, 1, "2000-01-02 00:00:00", 0, false, 0},
        {"0000000001 00015180 08 01 000000", 1, false, 8, "2000-01-03 00:00:00", 1, false, 0},
        {"feffffffff 00000e10 02 81 000005", 0xFEFFFFFFFFull, false, 2, "2000-01-02 01:00:00", 1, true, 5},
        // An FF prefix: the id is bytes 1-4 and the record is invalid whatever its verify byte.
        {"ff0000002a 00000000 01 00 000000", 42, true, 128, "2000-01-02 00:00:00", 0, false, 0},
        {"fffffffffe 00000000 10 7f ffffff", 0xFFFFFFFEull, true, 128, "2000-01-02 00:00:00", 127, false, 0xFFFFFF},
        {"e8d4a51000 2d855cf9 10 8f 0ff000", 1000000000000ull, false, 16, "2024-03-15 07:00:09", 15, true, 0x0FF000},
        {"0000000000 ffffffff 00 80 000000", 0, false, 0, "2136-02-08 06:28:15", 0, true, 0},
    };
    for (const Case &c : cases) {
        const AttendanceRecord r = DecodeRecord(hex(c.bytes));
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(r.userId, c.userId);
        EXPECT_EQ(r.ffPrefix, c.ffPrefix);
        EXPECT_EQ(r.attFlag(), c.attFlag);
        EXPECT_EQ(RecordTimeText(r.seconds), QString::fromLatin1(c.time));
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.doorOpened, c.door);
        EXPECT_EQ(r.workCode, c.workCode);
        // The FF cases still encode their verify byte 01 or 10, so the raw verify byte must be
        // kept beside the derived flag of 128.
        EXPECT_EQ(EncodeRecord(r), hex(c.bytes)) << "round trip";
    }
}

TEST(RecordCodec, TimesAreWallClockWithoutZoneShifts)
{
    EXPECT_EQ(RecordTime(0), QDateTime(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(RecordTimeText(86400), QStringLiteral("2000-01-03 00:00:00"));
    // A local time inside a daylight-saving change keeps its fields.
    const QDateTime local(QDate(2024, 3, 31), QTime(2, 30, 0));
    // RecordSeconds reads the date and time fields of a local QDateTime as they stand. So a time
    // in the skipped hour comes back unchanged, and 2000-01-03 00:00:01 gives 86401 in any zone.
    EXPECT_EQ(RecordTime(RecordSeconds(local)).time(), QTime(2, 30, 0));
    EXPECT_EQ(RecordSeconds(QDateTime(QDate(2000, 1, 3), QTime(0, 0, 1), Qt::LocalTime)), 86401u);
    // Dates before the epoch give 0, and dates past the 32-bit range give 0xFFFFFFFF instead of
    // wrapping.
    EXPECT_EQ(RecordSeconds(QDateTime(QDate(1999, 1, 1), QTime(0, 0))), 0u);
    EXPECT_EQ(RecordSeconds(QDateTime(QDate(2200, 1, 1), QTime(0, 0))), 0xFFFFFFFFu);
}

TEST(RecordCodec, RecordLists)
{
    AttendanceRecord a;
    a.userId = 7;
    a.seconds = 100;
    AttendanceRecord b = a;
    b.ffPrefix = true;
    b.userId = 9;
    const QByteArray list = EncodeRecordList({a, b});
    // The list is one count byte followed by the records back to back.
    EXPECT_EQ(list.size(), 1 + 2 * kRecordSize);
    EXPECT_EQ(list[0], '\x02');
    const auto decoded = DecodeRecordList(list);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (std::vector<AttendanceRecord>{a, b}));

    std::vector<AttendanceRecord> full(kMaxRecordsPerList, a);
    // A list of kMaxRecordsPerList records, 25, is still accepted.
    EXPECT_EQ(DecodeRecordList(EncodeRecordList(full))->size(), 25u);

    // A count outside 1-25, or fewer bytes than the count announces: nothing.
    QByteArray zero = list;
    zero[0] = 0;
    QByteArray tooMany = EncodeRecordList(full) + EncodeRecord(a);
    tooMany[0] = 26;
    // hex("01") announces one record but carries none, and the empty array has no count byte at
    // all.
    const QByteArray rejected[] = {zero, tooMany, list.left(list.size() - 1), QByteArray(), hex("01")};
    for (const QByteArray &bytes : rejected)
        EXPECT_FALSE(DecodeRecordList(bytes)) << bytes.toHex().constData();
    // Bytes after the announced records are ignored.
    EXPECT_EQ(DecodeRecordList(list + "xyz")->size(), 2u);
}

TEST(RecordCodecRobustness, RandomInputNeverBreaksTheDecoder)
{
    // The fixed seed makes every run feed the same inputs, so a failure can be repeated.
    std::mt19937 rng(77);
    int decoded = 0;
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes(int(rng() % 400), '\0');
        for (char &ch : bytes)
            ch = char(rng());
        // Half the inputs get a count byte in 1..25; otherwise almost none would pass the count
        // check.
        if (!bytes.isEmpty() && rng() % 2)
            bytes[0] = char(1 + rng() % 25);
        if (const auto list = DecodeRecordList(bytes)) {
            ++decoded;
            ASSERT_EQ(int(list->size()), quint8(bytes[0]));
            for (const AttendanceRecord &r : *list) {
                EXPECT_LE(r.status, 127);
                EXPECT_LE(r.workCode, 0xFFFFFFu);
                EXPECT_LE(r.userId, kMaxRecordUserId);
            }
        }
    }
    // Fails if no input decoded, which would leave the range checks above unexercised.
    EXPECT_GT(decoded, 0);
}

} // namespace
