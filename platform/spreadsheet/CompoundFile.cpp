#include "platform/spreadsheet/CompoundFile.h"

#include <QFile>
#include <QtEndian>

namespace platform::spreadsheet::detail {

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr int kDirectoryEntrySize = 128;
constexpr int kHeaderFatEntries = 109;
constexpr int kMiniSectorSize = 64;

quint16 u16(const uchar *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const uchar *p)
{
    return qFromLittleEndian<quint32>(p);
}

// The file's sectors and allocation tables. Every index taken from the file is checked against
// the file's size, and every chain is followed at most as many steps as the file has sectors, so a
// damaged or crafted table can neither read outside the file nor loop.
class Compound {
public:
    Compound(const uchar *data, qint64 size) : data_(data), size_(size) {}

    bool open(QString &error)
    {
        if (size_ < 512 || u32(data_) != 0xE011CFD0u || u32(data_ + 4) != 0xE11AB1A1u) {
            error = QStringLiteral("not a compound file");
            return false;
        }
        const quint16 shift = u16(data_ + 0x1E);
        if (shift != 9 && shift != 12) {
            error = QStringLiteral("the compound file has a sector size of 2^%1").arg(shift);
            return false;
        }
        sectorSize_ = qint64(1) << shift;
        sectorCount_ = qMax<qint64>(0, (size_ + sectorSize_ - 1) / sectorSize_ - 1);
        miniCutoff_ = u32(data_ + 0x38);

        // The allocation table's sectors: 109 listed in the header, the rest in a chain of lists.
        const qint64 fatSectors = qMin<qint64>(u32(data_ + 0x2C), sectorCount_);
        std::vector<quint32> fatList;
        for (int i = 0; i < kHeaderFatEntries && qint64(fatList.size()) < fatSectors; ++i)
            fatList.push_back(u32(data_ + 0x4C + qsizetype(4) * i));
        quint32 list = u32(data_ + 0x44);
        const qint64 perList = sectorSize_ / 4 - 1;
        for (qint64 step = 0; qint64(fatList.size()) < fatSectors && valid(list) && step < sectorCount_; ++step) {
            const QByteArray sector = read(list);
            const auto *p = reinterpret_cast<const uchar *>(sector.constData());
            for (qint64 i = 0; i < perList && qint64(fatList.size()) < fatSectors; ++i)
                fatList.push_back(u32(p + 4 * i));
            list = u32(p + 4 * perList);
        }
        for (const quint32 s : fatList) {
            if (!valid(s)) {
                error = QStringLiteral("the compound file's allocation table is damaged");
                return false;
            }
            appendEntries(read(s), fat_);
        }
        const qint64 whole = sectorCount_ * sectorSize_;
        directory_ = sectorChain(u32(data_ + 0x30), whole);
        if (directory_.size() < kDirectoryEntrySize) {
            error = QStringLiteral("the compound file has no directory");
            return false;
        }
        const auto *root = reinterpret_cast<const uchar *>(directory_.constData());
        miniStream_ = sectorChain(u32(root + 0x74), qMin<qint64>(u32(root + 0x78), whole));
        appendEntries(sectorChain(u32(data_ + 0x3C), whole), miniFat_);
        return true;
    }

    std::vector<QByteArray> streams(const QStringList &names) const
    {
        std::vector<QByteArray> found;
        for (qint64 at = kDirectoryEntrySize; at + kDirectoryEntrySize <= directory_.size();
             at += kDirectoryEntrySize) {
            const auto *entry = reinterpret_cast<const uchar *>(directory_.constData()) + at;
            const int nameBytes = qBound(0, int(u16(entry + 0x40)) - 2, 62);
            const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry), nameBytes / 2);
            if (entry[0x42] != 2 || !names.contains(name, Qt::CaseInsensitive))
                continue;
            const quint32 start = u32(entry + 0x74);
            // A version 3 file (512-byte sectors) keeps only the low half of the size.
            const qint64 size = sectorSize_ == 512
                ? qint64(u32(entry + 0x78))
                : qint64(qFromLittleEndian<quint64>(entry + 0x78) & 0x7FFFFFFFFFFFFFFFull);
            if (size < qint64(miniCutoff_))
                found.push_back(chain(miniFat_, start, miniStream_.size() / kMiniSectorSize, size,
                                      [this](quint32 s) { return miniRead(s); }));
            if (valid(start))
                found.push_back(sectorChain(start, size));
        }
        return found;
    }

private:
    bool valid(quint32 sector) const { return qint64(sector) < sectorCount_; }

    // A sector of the file; the part past the file's end reads as zeros.
    QByteArray read(quint32 sector) const
    {
        const qint64 at = (qint64(sector) + 1) * sectorSize_;
        QByteArray bytes(sectorSize_, '\0');
        if (at < size_)
            memcpy(bytes.data(), data_ + at, size_t(qMin(sectorSize_, size_ - at)));
        return bytes;
    }

    QByteArray miniRead(quint32 sector) const
    {
        QByteArray bytes = miniStream_.mid(qint64(sector) * kMiniSectorSize, kMiniSectorSize);
        bytes.resize(kMiniSectorSize, '\0');
        return bytes;
    }

    static void appendEntries(const QByteArray &bytes, std::vector<quint32> &table)
    {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
        for (qint64 i = 0; i + 4 <= bytes.size(); i += 4)
            table.push_back(u32(p + i));
    }

    // The sectors of a chain, in order, up to `limit` bytes; it ends at its end mark, at a sector
    // beyond `sectors`, or after `sectors` steps (a chain visits each sector at most once).
    template <typename Read>
    static QByteArray chain(const std::vector<quint32> &table, quint32 start, qint64 sectors, qint64 limit, Read read)
    {
        QByteArray bytes;
        quint32 sector = start;
        for (qint64 step = 0; sector != kEndOfChain && qint64(sector) < sectors && sector < table.size()
             && step < sectors && bytes.size() < limit;
             ++step) {
            bytes += read(sector);
            sector = table[sector];
        }
        return bytes.left(limit);
    }

    QByteArray sectorChain(quint32 start, qint64 limit) const
    {
        return chain(fat_, start, sectorCount_, limit, [this](quint32 s) { return read(s); });
    }

    const uchar *data_;
    qint64 size_;
    qint64 sectorSize_ = 512;
    qint64 sectorCount_ = 0;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<quint32> miniFat_;
    QByteArray directory_;
    QByteArray miniStream_;
};

} // namespace

std::optional<std::vector<QByteArray>> compoundFileStreams(const QString &path, const QStringList &names,
                                                           QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const qint64 size = file.size();
    const uchar *data = size > 0 ? file.map(0, size) : nullptr;
    if (!data) {
        error = file.errorString();
        return std::nullopt;
    }
    Compound compound(data, size);
    if (!compound.open(error))
        return std::nullopt;
    return compound.streams(names);
}

StatedSheets statedSheetSizes(const QByteArray &stream)
{
    StatedSheets stated;
    const auto *p = reinterpret_cast<const uchar *>(stream.constData());
    for (qint64 at = 0; at + 4 <= stream.size();) {
        const quint16 type = u16(p + at);
        const qint64 length = u16(p + at + 2);
        const uchar *data = p + at + 4;
        if (at + 4 + length > stream.size())
            break;
        // DIMENSION: 16-bit rows and columns in older workbooks, 32-bit rows since; a record is
        // taken at its largest reading, whatever the workbook's version says.
        qint64 rows = -1;
        qint64 columns = 0;
        if ((type == 0x0200 && length >= 10) || (type == 0x0000 && length >= 8)) {
            rows = u16(data + 2);
            columns = u16(data + 6);
            if (type == 0x0200 && length >= 14) {
                rows = qMax<qint64>(rows, u32(data + 4));
                columns = qMax<qint64>(columns, u16(data + 10));
            }
        }
        if (rows >= 0) {
            stated.mostRows = qMax(stated.mostRows, rows);
            stated.totalCells += rows * columns;
        }
        at += 4 + length;
    }
    return stated;
}

} // namespace platform::spreadsheet::detail
