/*
 * Builds a legacy .xls file in memory: workbookStream lays out a stream of length-prefixed records
 * (a globals part with a code page and one entry per sheet, then each sheet's records), and
 * craftedXls wraps it in a compound file of 512-byte sectors. The tables, directory and header
 * hold sector numbers fixed by craftedXls's layout, so changing the order of the parts means
 * moving those numbers too. XlsStreamPlace picks whether the stream sits in ordinary sectors or in
 * 64-byte small sectors.
 */
#include "support/CraftedXls.h"

#include <QString>
#include <QtEndian>

namespace testsupport {

namespace {

// Chain markers for the allocation tables and header: a chain's end, an unused slot, and the slot
// of the sector that holds the table itself.
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSector = 0xFFFFFFFD;

template <typename T> void put(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// Each record is a 16-bit type, a 16-bit length of its data, then the data, so an empty data gives
// a 4-byte record. The length field keeps only the low 16 bits of the size.
QByteArray record(quint16 type, const QByteArray &data)
{
    QByteArray bytes;
    put<quint16>(bytes, type);
    put<quint16>(bytes, quint16(data.size()));
    return bytes + data;
}

// Four 16-bit fields with `kind` second, then two 32-bit ones: 16 bytes of data, 20 with the
// record header.
QByteArray bof(quint16 kind) // BIFF8, workbook globals (5) or worksheet (0x10)
{
    QByteArray data;
    for (const quint16 v : {quint16(0x0600), kind, quint16(0x0DBB), quint16(0x07CC)})
        put(data, v);
    put<quint32>(data, 0);
    put<quint32>(data, 6);
    return record(0x0809, data);
}

QByteArray workbookStream(const std::vector<XlsSheet> &sheets)
{
    // The bodies are built before the globals because each sheet entry in the globals must hold
    // its body's byte offset.
    std::vector<QByteArray> bodies;
    for (const XlsSheet &sheet : sheets) {
        QByteArray dimension;
        put<quint32>(dimension, 0);
        put<quint32>(dimension, sheet.statedRows);
        put<quint16>(dimension, 0);
        put<quint16>(dimension, sheet.statedColumns);
        put<quint16>(dimension, 0);
        QByteArray body = bof(0x0010) + record(0x0200, dimension);
        for (const XlsNumber &n : sheet.numbers) {
            QByteArray number;
            // Row and column are cut to 16 bits. Each cell record carries 14 bytes of data: row,
            // column, format and an 8-byte double.
            put<quint16>(number, quint16(n.row));
            put<quint16>(number, quint16(n.column));
            put<quint16>(number, 15); // cell format: the default
            put<double>(number, n.value);
            body += record(0x0203, number);
        }
        bodies.push_back(body + record(0x000A, {}));
    }
    QByteArray codePage;
    put<quint16>(codePage, 1200); // UTF-16
    QByteArray globals = bof(0x0005) + record(0x0042, codePage);
    // Each sheet's entry names where its records start: after the globals (entries and end included).
    qint64 offset = globals.size() + 4;
    // Each sheet entry is a 4-byte header, 8 bytes of offset and flags, and a 2-character name, 14
    // bytes in all. Example: globals of 26 bytes (20 + 6) and two sheets put the first sheet at 26
    // + 4 + 28 = 58.
    for (size_t i = 0; i < sheets.size(); ++i)
        offset += 4 + 8 + 2;
    for (size_t i = 0; i < sheets.size(); ++i) {
        QByteArray entry;
        put<quint32>(entry, quint32(offset));
        entry += QByteArray("\0\0\x02\0", 4); // visible worksheet, name of 2 characters, 8-bit
        // The name uses only the index's last digit, so sheet 10 is named "S0" again.
        entry += "S" + QByteArray::number(int(i % 10));
        globals += record(0x0085, entry);
        offset += bodies[i].size();
    }
    globals += record(0x000A, {});
    // Bodies follow in the same order as their entries, which is what makes the computed offsets
    // match.
    for (const QByteArray &body : bodies)
        globals += body;
    return globals;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint64 size)
{
    // The name is copied as raw UTF-16 plus a 2-byte terminator. nameBytes counts the terminator,
    // so "Workbook" gives 18.
    QByteArray entry(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    entry.append("\0\0", 2);
    const quint16 nameBytes = quint16(entry.size());
    entry.resize(64, '\0');
    put<quint16>(entry, nameBytes);
    entry.append(char(type));
    entry.append(char(1)); // black
    // Both sibling links are kFree and only `child` links entries. Each entry comes out at 128
    // bytes: 64 + 2 + 1 + 1 + 12 + 36 + 4 + 8.
    put<quint32>(entry, kFree);
    put<quint32>(entry, kFree);
    put<quint32>(entry, child);
    entry.append(QByteArray(36, '\0')); // class, state bits, times
    put<quint32>(entry, start);
    put<quint64>(entry, size);
    return entry;
}

QByteArray padded(QByteArray bytes, qsizetype unit)
{
    // Rounds up to whole units, zero-filled: 100 bytes in units of 64 become 128, and an exact
    // multiple is left as it is.
    bytes.resize((bytes.size() + unit - 1) / unit * unit, '\0');
    return bytes;
}

// A table of one sector, its unused entries free.
QByteArray table(std::vector<quint32> entries)
{
    // Filled with kFree to 128 four-byte entries, which is exactly one 512-byte sector.
    entries.resize(128, kFree);
    QByteArray bytes;
    for (const quint32 e : entries)
        put(bytes, e);
    return bytes;
}

// A chain of `count` consecutive sectors from `first`.
void appendChain(std::vector<quint32> &entries, quint32 first, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i)
        entries.push_back(i + 1 < count ? first + quint32(i) + 1 : kEnd);
}

} // namespace

QByteArray craftedXls(const std::vector<XlsSheet> &sheets, XlsStreamPlace place)
{
    const QByteArray stream = workbookStream(sheets);
    const bool small = place == XlsStreamPlace::SmallStreams;
    // Sectors: 0 the allocation table, 1 the directory, then (small) the small-stream table and the
    // small-stream area, or the stream itself.
    const QByteArray miniArea = padded(stream, 64);
    const QByteArray data = padded(small ? miniArea : stream, 512);
    const quint32 dataStart = small ? 3 : 2;
    // One slot per sector. Sector 0 is the table, and sector 1 (the directory) is a one-sector
    // chain, as is sector 2 when it holds the small-stream table. Example: a 600-byte stream in
    // sectors pads to 1024, so sectors 2 and 3 get 3 and kEnd.
    std::vector<quint32> fat{kFatSector, kEnd};
    if (small)
        fat.push_back(kEnd);
    appendChain(fat, dataStart, data.size() / 512);
    std::vector<quint32> miniFat;
    appendChain(miniFat, 0, miniArea.size() / 64);

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    for (const quint16 v : {quint16(0x3E), quint16(3), quint16(0xFFFE), quint16(9), quint16(6)})
        put(header, v);
    header.append(QByteArray(6, '\0'));
    // The small-stream table's first sector (2) and its sector count (1) are given only when
    // small; otherwise there are none.
    for (const quint32 v :
         {0u, 1u /* table sectors */, 1u /* directory */, 0u, 4096u, small ? 2u : kEnd, small ? 1u : 0u, kEnd, 0u})
        put(header, v);
    put<quint32>(header, 0); // the table's one sector
    while (header.size() < 512)
        put(header, kFree);

    // The root's child 1 is the Workbook entry's index. When small, the root owns the small-stream
    // area from dataStart and Workbook starts at small sector 0. Otherwise Workbook starts at
    // dataStart and the root holds nothing. The Workbook size is the unpadded stream length.
    QByteArray directory =
        directoryEntry(QStringLiteral("Root Entry"), 5, 1, small ? dataStart : kEnd, small ? miniArea.size() : 0)
        + directoryEntry(QStringLiteral("Workbook"), 2, kFree, small ? 0 : dataStart, stream.size());
    // Sector n begins at byte 512 × (n + 1), so the table, directory, optional small-stream table
    // and data must be appended in exactly this order.
    QByteArray file = header + table(fat) + padded(directory, 512);
    if (small)
        file += table(miniFat);
    return file + data;
}

} // namespace testsupport
