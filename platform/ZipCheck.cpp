/*
 * Vets a ZIP archive before it is unpacked, cheapest checks first. It reads the entry count from
 * the end record without loading the directory, then checks the leading signature and opens the
 * archive with libzip's consistency checks. On a second open it checks each entry's name, the
 * directory's sizes and lastly the bytes each entry really inflates to. All size checks share one
 * bound, and the first check that fails ends the walk.
 */
#include "platform/ZipCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <limits>
#include <vector>
#include <zip.h>

namespace platform {

bool ZipDirectoryReadable(const QString &path)
{
    QFile file(path);
    // A file shorter than four bytes, or one that does not start with a local header, is rejected
    // before libzip sees it.
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArray("PK\x03\x04", 4))
        return false;
    file.close();
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return false;
    // An archive with no entries counts as unreadable.
    const bool hasEntries = zip_get_num_entries(archive, 0) > 0;
    zip_discard(archive);
    return hasEntries;
}

namespace {

// Inflation below this is never out of proportion, whatever the archive's size.
constexpr qint64 kAlwaysFineInflated = 16ll * 1024 * 1024;

bool leavesArchive(const QString &name)
{
    // A name that starts with either slash or has a drive letter leaves the folder, as does a name
    // with a ".." part between either kind of separator: "a/../x" leaves, "a..b/x" does not.
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return true;
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    return name.split(separators).contains(QStringLiteral(".."));
}

quint64 littleEndian(const char *p, int bytes)
{
    quint64 v = 0;
    // Builds the value from the highest byte down: bytes 34 12 give 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// The number of entries the end-of-directory record states (its ZIP64 form included), read
// without the directory: libzip reads the whole directory into memory when it opens an archive,
// some hundreds of bytes per entry. -1 when no such record is found.
qint64 statedEntries(const QString &path)
{
    constexpr qint64 recordSize = 22;
    constexpr qint64 maxComment = 65535;
    constexpr qint64 zip64LocatorSize = 20;
    constexpr qint64 zip64RecordSize = 56;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The end record sits within the last 22 + 65535 bytes, since its comment is at most 65535
    // bytes long; the last signature found is the one taken.
    const qint64 tailSize = qMin(file.size(), recordSize + maxComment);
    if (tailSize < recordSize || !file.seek(file.size() - tailSize))
        return -1;
    const QByteArray tail = file.read(tailSize);
    const qsizetype at = tail.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (at < 0 || at + recordSize > tail.size())
        return -1;
    quint64 count = littleEndian(tail.constData() + at + 10, 2);
    // A count of 0xFFFF means the real count is in the ZIP64 record, which is found through the
    // locator just before the end record.
    if (count == 0xFFFF && at >= zip64LocatorSize
        && tail.mid(at - zip64LocatorSize, 4) == QByteArray("PK\x06\x07", 4)) {
        const quint64 offset = littleEndian(tail.constData() + at - zip64LocatorSize + 8, 8);
        if (offset < quint64(file.size()) && file.seek(qint64(offset))) {
            const QByteArray record = file.read(zip64RecordSize);
            if (record.size() == zip64RecordSize && record.startsWith(QByteArray("PK\x06\x06", 4)))
                count = littleEndian(record.constData() + 32, 8);
        }
    }
    return qint64(qMin<quint64>(count, quint64(std::numeric_limits<qint64>::max())));
}

struct Archive {
    zip_t *zip = nullptr;
    ~Archive()
    {
        if (zip)
            zip_discard(zip);
    }
};

// The bytes the entry inflates to, read until more than `budget`; its directory size when it
// cannot be read here (an encrypted entry, say).
qint64 inflatedSize(zip_t *zip, zip_uint64_t index, qint64 stated, qint64 budget)
{
    zip_file_t *file = zip_fopen_index(zip, index, 0);
    if (!file)
        return stated;
    std::vector<char> buffer(std::size_t{64} * 1024);
    qint64 total = 0;
    zip_int64_t got = 0;
    while (total <= budget && (got = zip_fread(file, buffer.data(), buffer.size())) > 0)
        total += got;
    zip_fclose(file);
    // A read past the budget ends the loop with a total above it. A read error yields at least the
    // stated size.
    return qMax(total, got < 0 ? stated : 0);
}

} // namespace

ZipFault CheckZipArchive(const QString &path, int maxRatio, qint64 maxEntries)
{
    if (statedEntries(path) > maxEntries)
        return ZipFault::TooManyEntries;
    if (!ZipDirectoryReadable(path))
        return ZipFault::NotZip;
    int code = 0;
    Archive archive{zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code)};
    if (!archive.zip)
        return ZipFault::NotZip;
    // A 1 MiB archive with maxRatio 100 gets a bound of 100 MiB. A 10 KiB archive gets 16 MiB,
    // because the floor is larger. A ratio below 1 counts as 1.
    const qint64 bound = qMax(kAlwaysFineInflated, QFileInfo(path).size() * qMax(1, maxRatio));
    const zip_int64_t entries = zip_get_num_entries(archive.zip, 0);
    // libzip's own count is checked as well, since it may differ from the one the end record
    // states.
    if (entries > maxEntries)
        return ZipFault::TooManyEntries;
    std::vector<qint64> stated(size_t(qMax<zip_int64_t>(0, entries)), 0);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return ZipFault::NotZip;
        if (leavesArchive(QString::fromUtf8(st.name)))
            return ZipFault::EntryOutside;
        // Each size is capped at bound + 1, so one capped entry alone passes the bound and the
        // running sum stays small. A missing size counts as 0.
        stated[size_t(i)] = (st.valid & ZIP_STAT_SIZE) ? qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(bound) + 1)) : 0;
        total += stated[size_t(i)];
        if (total > bound)
            return ZipFault::OutOfProportion;
    }
    total = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        // Each entry's budget is only what is left of the bound, so reading stops soon after the
        // total passes it.
        total += inflatedSize(archive.zip, zip_uint64_t(i), stated[size_t(i)], bound - total);
        if (total > bound)
            return ZipFault::OutOfProportion;
    }
    return ZipFault::None;
}

} // namespace platform
