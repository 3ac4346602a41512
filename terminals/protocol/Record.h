#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace terminals {

constexpr int kRecordSize = 14;
constexpr int kMaxRecordsPerList = 25;
constexpr quint64 kMaxRecordUserId = 0xFFFFFFFFFFull; // 40 bits

// One attendance record as a terminal sends it.
struct AttendanceRecord {
    quint64 userId = 0;     // 40 bits; 32 bits when ffPrefix
    bool ffPrefix = false;  // byte 0 was 0xFF: an invalid record whose id stands in bytes 1-4
    quint32 seconds = 0;    // since 2000-01-02 00:00:00, terminal-local
    quint8 verifyMode = 0;  // byte 9 as sent
    quint8 status = 0;      // bits 0-6 of byte 10
    bool doorOpened = false; // bit 7 of byte 10
    quint32 workCode = 0;   // 24 bits

    // The verification mode stored with the record: 128 for an invalid record.
    quint8 attFlag() const { return ffPrefix ? 128 : verifyMode; }
    bool operator==(const AttendanceRecord &) const = default;
};

// Reads the first 14 bytes; the caller guarantees they exist.
AttendanceRecord DecodeRecord(QByteArrayView bytes);
QByteArray EncodeRecord(const AttendanceRecord &record);

// A record list is a count byte (1 to 25) and that many records. Nothing when the count is out of
// range or the bytes are fewer than it announces.
std::optional<std::vector<AttendanceRecord>> DecodeRecordList(QByteArrayView data);
QByteArray EncodeRecordList(const std::vector<AttendanceRecord> &records);

// Record times are the terminal's wall-clock time with no zone. They are carried in a QDateTime
// with Qt::UTC only so that no daylight-saving rule shifts them; read them as wall-clock values.
QDateTime RecordTime(quint32 seconds);
QString RecordTimeText(quint32 seconds); // "yyyy-MM-dd HH:mm:ss"
// The seconds for a wall-clock time (its date and time fields, whatever its zone); times before
// the base give 0, times beyond the 32-bit range give 0xFFFFFFFF.
quint32 RecordSeconds(const QDateTime &wallClock);

} // namespace terminals
