/*
 * Decodes attendance records from a binary backup file and from a records.csv export. The binary
 * decoder checks the size against a 3-byte count header and 14-byte records, and keeps no more
 * records than the count announces. The CSV decoder splits each line on commas and parses the user
 * id, date, time and status; a bad line is marked invalid rather than dropped. The whole-file
 * decoder and the line-at-a-time pair apply the same per-line rules.
 */
#include "terminals/usb/RecordFiles.h"

#include "terminals/usb/BackupFields.h"

#include <QDate>
#include <QList>
#include <QTime>

namespace terminals::usb {

namespace {

constexpr int kUserIdField = 2;
constexpr int kDateField = 5;
constexpr int kTimeField = 6;
// The status is found by counting commas rather than by field index, so it is read from the whole
// rest of the line.
constexpr int kCommasBeforeStatus = 11;

bool isDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

QDate parseDate(const QString &text)
{
    // The formats are tried in order, and the first valid result wins.
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QTime parseTime(const QString &text)
{
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime t = QTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

// The text after the n-th comma; empty when the line has fewer.
QString afterComma(const QString &line, int n)
{
    int at = -1;
    for (int i = 0; i < n; ++i) {
        at = line.indexOf(QLatin1Char(','), at + 1);
        if (at < 0)
            return {};
    }
    return line.mid(at + 1);
}

CsvRecord decodeCsvLine(int lineNumber, const QString &line)
{
    CsvRecord r;
    r.lineNumber = lineNumber;
    r.line = line;
    const QStringList fields = line.split(QLatin1Char(','));
    // A line needs at least seven fields to reach the time. A shorter line comes back invalid,
    // carrying only its number and text.
    if (fields.size() <= kTimeField)
        return r;
    r.userId = fields[kUserIdField].trimmed();
    const QDate date = parseDate(fields[kDateField].trimmed());
    const QTime time = parseTime(fields[kTimeField].trimmed());
    // A user id longer than 20 digits is refused.
    if (!isDigits(r.userId) || r.userId.size() > 20 || !date.isValid() || !time.isValid())
        return r;
    // The parsed date and time are taken as UTC, with no zone conversion.
    r.checkTime = core::DbDateTime::fromDateTime(QDateTime(date, time, Qt::UTC));
    bool ok = false;
    const int status = afterComma(line, kCommasBeforeStatus).trimmed().toInt(&ok);
    // The status is stored one lower, so 1 becomes 0. A missing, unreadable or non-positive status
    // also becomes 0.
    r.checkType = ok && status > 0 ? status - 1 : 0;
    r.valid = true;
    return r;
}

} // namespace

RecordFileContent DecodeRecordFile(QByteArrayView bytes)
{
    RecordFileContent content;
    const qsizetype size = bytes.size();
    if (size < kCountHeaderBytes || (size - kCountHeaderBytes) % kRecordSize != 0)
        return content;
    content.valid = true;
    content.announced = ReadCountHeader(bytes);
    const qsizetype present = (size - kCountHeaderBytes) / kRecordSize;
    // For example, a count of 5 with 7 records present keeps 5. A count of 9 with 7 present keeps
    // 7, and shortOfCount is then true.
    const qsizetype n = qMin<qsizetype>(present, content.announced);
    content.records.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        const QByteArrayView raw = bytes.sliced(kCountHeaderBytes + i * kRecordSize, kRecordSize);
        AttendanceRecord r = DecodeRecord(raw);
        // A file's user id is the plain 40-bit number, with no invalid-record marker.
        r.ffPrefix = false;
        r.userId = ReadBigEndian(raw, 0, kUserIdBytes);
        content.records.push_back(r);
    }
    return content;
}

bool IsRecordsCsvHeader(const QString &line)
{
    return line.trimmed().contains(QLatin1Char(','));
}

std::optional<CsvRecord> DecodeRecordsCsvLine(int lineNumber, QString line)
{
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(',')))
        return std::nullopt;
    return decodeCsvLine(lineNumber, line);
}

CsvFileContent DecodeRecordsCsv(QByteArrayView bytes)
{
    CsvFileContent content;
    const QString text = QString::fromUtf8(bytes);
    // Splitting on '\n' leaves any '\r' at the line end, and DecodeRecordsCsvLine strips it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (!IsRecordsCsvHeader(lines.value(0)))
        return content;
    content.valid = true;
    for (int i = 1; i < lines.size(); ++i) {
        std::optional<CsvRecord> record = DecodeRecordsCsvLine(i + 1, lines[i]);
        if (!record)
            break;
        content.records.push_back(std::move(*record));
    }
    return content;
}

} // namespace terminals::usb
