/*
 * Encodes and decodes 14-byte attendance records and the count-prefixed lists that carry up to 25
 * of them. It also converts record seconds to and from wall-clock times. Numbers are big-endian,
 * and a leading 0xFF byte switches the user id to a 4-byte field. Times count seconds from
 * 2000-01-02 00:00 and are held in UTC only so that no zone rule shifts them.
 */
#include "terminals/protocol/Record.h"

#include <QtEndian>

namespace terminals {

namespace {

const QDateTime &recordEpoch()
{
    // Zero seconds is 2000-01-02 00:00:00, not January 1.
    static const QDateTime epoch(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC);
    return epoch;
}

quint64 readBigEndian(const char *bytes, int count)
{
    // Most significant byte first, so 00 00 01 00 reads as 256.
    quint64 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | quint8(bytes[i]);
    return v;
}

void appendBigEndian(QByteArray &out, quint64 v, int count)
{
    // Writes the low `count` bytes of v; higher bits are dropped.
    for (int i = count - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

AttendanceRecord DecodeRecord(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() >= kRecordSize);
    const char *b = bytes.data();
    AttendanceRecord r;
    r.ffPrefix = quint8(b[0]) == 0xFF;
    // A prefixed record takes its 32-bit id from bytes 1-4; otherwise bytes 0-4 give 40 bits. An
    // ordinary id whose top byte is 0xFF also reads as prefixed.
    r.userId = r.ffPrefix ? readBigEndian(b + 1, 4) : readBigEndian(b, 5);
    r.seconds = quint32(readBigEndian(b + 5, 4));
    r.verifyMode = quint8(b[9]);
    // 0x83 gives status 3 with the door opened.
    r.status = quint8(b[10]) & 0x7F;
    r.doorOpened = (quint8(b[10]) & 0x80) != 0;
    r.workCode = quint32(readBigEndian(b + 11, 3));
    return r;
}

QByteArray EncodeRecord(const AttendanceRecord &r)
{
    QByteArray out;
    out.reserve(kRecordSize);
    if (r.ffPrefix) {
        out.append(char(0xFF));
        // Masks keep an oversized id from spilling past its field.
        appendBigEndian(out, r.userId & 0xFFFFFFFFull, 4);
    } else {
        appendBigEndian(out, r.userId & kMaxRecordUserId, 5);
    }
    appendBigEndian(out, r.seconds, 4);
    out.append(char(r.verifyMode));
    out.append(char((r.status & 0x7F) | (r.doorOpened ? 0x80 : 0)));
    appendBigEndian(out, r.workCode & 0xFFFFFF, 3);
    return out;
}

std::optional<std::vector<AttendanceRecord>> DecodeRecordList(QByteArrayView data)
{
    if (data.isEmpty())
        return std::nullopt;
    const int count = quint8(data[0]);
    // Count 2 needs at least 29 bytes; bytes after the last record are ignored.
    if (count < 1 || count > kMaxRecordsPerList || data.size() < 1 + count * kRecordSize)
        return std::nullopt;
    std::vector<AttendanceRecord> records;
    records.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        records.push_back(DecodeRecord(data.sliced(1 + k * kRecordSize, kRecordSize)));
    return records;
}

QByteArray EncodeRecordList(const std::vector<AttendanceRecord> &records)
{
    Q_ASSERT(records.size() <= size_t(kMaxRecordsPerList));
    QByteArray out;
    // The count byte comes first; a list of more than 25 records trips the assertion in debug
    // builds.
    out.append(char(records.size()));
    for (const AttendanceRecord &r : records)
        out.append(EncodeRecord(r));
    return out;
}

QDateTime RecordTime(quint32 seconds) { return recordEpoch().addSecs(seconds); }

QString RecordTimeText(quint32 seconds)
{
    return RecordTime(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

quint32 RecordSeconds(const QDateTime &wallClock)
{
    // The date and time fields are reused under UTC, dropping the zone, so 08:00 local stays 08:00
    // in the seconds.
    const QDateTime asWall(wallClock.date(), wallClock.time(), Qt::UTC);
    const qint64 s = recordEpoch().secsTo(asWall);
    // The base itself and earlier times give 0.
    if (s <= 0)
        return 0;
    return s > qint64(0xFFFFFFFF) ? 0xFFFFFFFFu : quint32(s);
}

} // namespace terminals
