// How a terminal's 14-byte records become Checkinout rows, and the names of verification modes.

#include "support/QtPrinters.h"
#include "terminals/records/RecordStorage.h"
#include "terminals/records/VerifyModeText.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

using namespace terminals;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// 2024-03-31 02:30:00, an hour that does not exist in Berlin.
QByteArray gapSecondsBytes()
{
    // The days from the 2000-01-02 epoch to 2024-03-31, times 86400, plus 2 h 30 min give the
    // record's seconds. Printed as eight hex digits, this is the big-endian 4-byte time field.
    const qint64 s = QDate(2000, 1, 2).daysTo(QDate(2024, 3, 31)) * 86400 + qint64{2} * 3600 + qint64{30} * 60;
    return QByteArray::fromHex(QByteArray::number(s, 16).rightJustified(8, '0'));
}

// Record times must not move with the computer's zone or its daylight-saving changes.
class RecordDecode : public ::testing::Test {
protected:
    // Sets TZ and calls tzset so that the C library's local time follows Berlin for each test.
    // m_oldTz is null only when TZ was unset, and TearDown uses that to choose between unsetting
    // and restoring it.
    void SetUp() override
    {
        const char *tz = std::getenv("TZ");
        m_oldTz = tz ? QByteArray(tz) : QByteArray();
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    void TearDown() override
    {
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }

private:
    QByteArray m_oldTz;
};

TEST_F(RecordDecode, RecordsToRows)
{
    // Positional initialisers follow this field order. Cases that stop after userId and time leave
    // status, workCode, attFlag and door at their defaults. An empty userId marks a record that
    // PunchFromRecord must reject.
    struct Case {
        const char *what;
        QByteArray bytes;
        QString model = QStringLiteral("K8");
        int recStatus = 0;
        bool pushed = false;
        // expected; empty userId = not stored
        QString userId;
        QString time;
        int status = 0, workCode = 0, attFlag = 0;
        bool door = false;
    };
    const QByteArray t0 = hex("00000000");
    // Status 0x81 gives Checktype 1 and an open door, and 0x14 keeps 20. RecStatus 2 turns status
    // 0 into 1, and RecStatus 1 turns 5 into 0. On G4 the id 0xFF123 with work code 5 becomes
    // 0x12300005 with work code 0 and attFlag 128, while K8 and Z2 keep both, as G4 does for
    // 1000001 and 999999.
    const Case cases[] = {
        {"plain", hex("0000000007 00015180 01 00 000000"), "K8", 0, false, "7", "2000-01-03 00:00:00", 0, 0, 1},
        {"epoch", hex("0000000007") + t0 + hex("04 01 000000"), "K8", 0, false, "7", "2000-01-02 00:00:00", 1, 0, 4},
        {"last second", hex("0000000007 ffffffff 01 00 000000"), "K8", 0, false, "7", "2136-02-08 06:28:15", 0, 0, 1},
        {"daylight-saving gap kept", hex("0000000007") + gapSecondsBytes() + hex("01 00 000000"),
         "K8", 0, false, "7", "2024-03-31 02:30:00", 0, 0, 1},
        {"door and status", hex("0000000007") + t0 + hex("01 81 000000"), "K8", 0, false, "7", "2000-01-02 00:00:00", 1, 0, 1, true},
        {"status above 15 kept", hex("0000000007") + t0 + hex("01 14 000000"), "K8", 0, false, "7", "2000-01-02 00:00:00", 20, 0, 1},
        {"work code 24 bits", hex("0000000007") + t0 + hex("01 00 abcdef"), "K8", 0, false, "7", "2000-01-02 00:00:00", 0, 0xABCDEF, 1},
        {"FF prefix: id from bytes 1-4, invalid", hex("ff0000002a") + t0 + hex("09 00 000000"), "K8", 0, false, "42", "2000-01-02 00:00:00", 0, 0, 128},
        {"FF prefix inside a push is skipped", hex("ff0000002a") + t0 + hex("09 00 000000"), "K8", 0, true, "", ""},
        {"RecStatus 2: all out", hex("0000000007") + t0 + hex("01 00 000000"), "K8", 2, false, "7", "2000-01-02 00:00:00", 1, 0, 1},
        {"RecStatus 1: all in", hex("0000000007") + t0 + hex("01 05 000000"), "K8", 1, false, "7", "2000-01-02 00:00:00", 0, 0, 1},
        {"long id rebuilt", hex("00000ff123") + t0 + hex("01 00 000005"), "G4", 0, false, QString::number(0x12300005), "2000-01-02 00:00:00", 0, 0, 128},
        {"long id kept on a model with its own number pair", hex("00000ff123") + t0 + hex("01 00 000005"), "K8", 0, false, QString::number(0xFF123), "2000-01-02 00:00:00", 0, 5, 1},
        {"long id kept on a model with admin cards", hex("00000ff123") + t0 + hex("01 00 000005"), "Z2", 0, false, QString::number(0xFF123), "2000-01-02 00:00:00", 0, 5, 1},
        {"id below the split base kept", hex("00000f4241") + t0 + hex("01 00 000005"), "G4", 0, false, "1000001", "2000-01-02 00:00:00", 0, 5, 1},
        {"id 999999 kept", hex("00000f423f") + t0 + hex("01 00 000005"), "G4", 0, false, "999999", "2000-01-02 00:00:00", 0, 5, 1},
        {"user 0 skipped", hex("0000000000") + t0 + hex("01 00 000000"), "K8", 0, false, "", ""},
        {"user 4294967295 skipped", hex("00ffffffff") + t0 + hex("01 00 000000"), "K8", 0, false, "", ""},
        {"FF prefix with id 0 skipped", hex("ff00000000") + t0 + hex("01 00 000000"), "K8", 0, false, "", ""},
        {"user 10^12 invalid", hex("e8d4a51000") + t0 + hex("01 00 000000"), "K8", 0, false, "1000000000000", "2000-01-02 00:00:00", 0, 0, 128},
        {"FF prefix with id 4294967295 skipped", hex("ffffffffff") + t0 + hex("01 00 000000"), "K8", 0, false, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cases built by concatenation must still add up to one whole record.
        ASSERT_EQ(c.bytes.size(), 14);
        // The third field, 9, is the sensor number that each stored row must carry as Sensorid.
        RecordStorageRules rules{c.model, c.recStatus, 9, c.pushed};
        const auto row = PunchFromRecord(DecodeRecord(c.bytes), rules);
        // Ids 0 and 4294967295, with or without the FF prefix, and FF-prefixed records that arrive
        // by push, yield no row.
        if (c.userId.isEmpty()) {
            EXPECT_FALSE(row);
            continue;
        }
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Userid, c.userId);
        // The text is the terminal's wall clock, not moved by the Berlin zone set in SetUp, so
        // even the nonexistent 02:30 survives.
        EXPECT_EQ(row->Checktime.text(), c.time);
        EXPECT_EQ(row->Checktype, c.status);
        EXPECT_EQ(row->WorkType, c.workCode);
        EXPECT_EQ(row->AttFlag, c.attFlag);
        EXPECT_EQ(row->OpenDoorFlag, c.door);
        EXPECT_EQ(row->Sensorid, 9);
    }
}

TEST(VerifyModeText, Names)
{
    struct Case { int flag; const char *text; };
    // Flags 19, 23 and 27 expect the same text as 1, 5 and 9, while 0 and 17 expect an empty
    // string.
    const Case cases[] = {
        {1, "指纹1"}, {2, "指纹2"}, {3, "蓝牙"}, {4, "密码"}, {5, "密码+指纹1"}, {6, "密码+指纹2"},
        {8, "卡"}, {9, "卡+指纹1"}, {10, "卡+指纹2"}, {12, "卡+密码"}, {16, "人脸"}, {20, "密码+人脸"},
        {24, "卡+人脸"}, {32, "虹膜"}, {64, "出门按钮"}, {128, "无效记录"}, {192, "软件开门"},
        {19, "指纹1"}, {23, "密码+指纹1"}, {27, "卡+指纹1"}, {163, "指纹10"}, {0, ""}, {7, "密码+指纹0"}, {17, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VerifyModeText(c.flag), QString::fromUtf8(c.text)) << c.flag;
}

} // namespace
