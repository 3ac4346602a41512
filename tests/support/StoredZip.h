#pragma once

// A ZIP archive of one stored (uncompressed) entry, written byte by byte so that a test chooses its
// exact size: 110 bytes of headers around the entry "fw.bin".

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

inline quint32 zipCrc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void zipPut(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

inline constexpr qint64 kStoredZipOverhead = 110;

// The archive's bytes; totalSize must be at least kStoredZipOverhead.
inline QByteArray storedZip(qint64 totalSize)
{
    const QByteArray name("fw.bin");
    QByteArray data(int(totalSize - kStoredZipOverhead), '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 7 + 3) & 0xFF);
    const quint32 crc = zipCrc32(data);
    QByteArray out;
    zipPut(out, 0x04034b50, 4); // local header
    zipPut(out, 20, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 2); // stored
    zipPut(out, 0, 4); // time, date
    zipPut(out, crc, 4);
    zipPut(out, quint32(data.size()), 4);
    zipPut(out, quint32(data.size()), 4);
    zipPut(out, quint32(name.size()), 2);
    zipPut(out, 0, 2);
    out += name + data;
    const quint32 directoryAt = quint32(out.size());
    zipPut(out, 0x02014b50, 4); // central directory
    zipPut(out, 20, 2);
    zipPut(out, 20, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 4);
    zipPut(out, crc, 4);
    zipPut(out, quint32(data.size()), 4);
    zipPut(out, quint32(data.size()), 4);
    zipPut(out, quint32(name.size()), 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 2);
    zipPut(out, 0, 4);
    zipPut(out, 0, 4); // local header offset
    out += name;
    const quint32 directorySize = quint32(out.size()) - directoryAt;
    zipPut(out, 0x06054b50, 4); // end of central directory
    zipPut(out, 0, 2);
    zipPut(out, 0, 2);
    zipPut(out, 1, 2);
    zipPut(out, 1, 2);
    zipPut(out, directorySize, 4);
    zipPut(out, directoryAt, 4);
    zipPut(out, 0, 2);
    return out;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
