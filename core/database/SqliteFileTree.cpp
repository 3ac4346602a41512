/*
 * Walks one table b-tree of a SQLite file by reading its pages straight from disk, handing each
 * leaf cell's payload size to a callback. The header gives the page size and usable room. A stack
 * of pages to visit then drives the loop, and a visited table turns any loop into damage. Each
 * page's kind, cell count and cell offsets are checked before anything in it is followed. The
 * first fault found ends the scan with a SqliteTreeDamage naming it.
 */
#include "core/database/SqliteFileTree.h"

#include <QFile>
#include <vector>

namespace core {

namespace {

constexpr int kHeaderBytes = 100;
constexpr int kMaxDepth = 20; // as deep as SQLite's own cursors go
constexpr quint8 kInteriorTable = 0x05;
constexpr quint8 kLeafTable = 0x0D;

// Reads `bytes` bytes at p as an unsigned big-endian number; e.g. 0x10 0x00 gives 4096. It is only
// called with 2 or 4 bytes, so the result fits 32 bits.
quint32 bigEndian(const uchar *p, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// A SQLite varint at `at` below `end`; false when it runs past the end.
bool readVarint(const uchar *at, const uchar *end, quint64 *value)
{
    quint64 result = 0;
    // Each of the first eight bytes adds seven bits, its high bit meaning more follow; a ninth
    // byte adds all eight. E.g. 0x81 0x00: result 1, then (1<<7)|0 = 128.
    for (int i = 0; i < 9; ++i) {
        if (at + i >= end)
            return false;
        if (i == 8) {
            *value = (result << 8) | at[i];
            return true;
        }
        result = (result << 7) | (at[i] & 0x7f);
        if (!(at[i] & 0x80)) {
            *value = result;
            return true;
        }
    }
    return false;
}

// One page waiting on the stack, with its depth counted from the root at 1.
struct PageToVisit {
    quint32 number;
    int depth;
};

} // namespace

QString SqliteTreeDamage::describe() const
{
    switch (kind) {
    case Kind::PageSize: return QStringLiteral("page size %1").arg(number);
    case Kind::PageOutOrTwice: return QStringLiteral("page %1 is out of the file or reached twice").arg(page);
    case Kind::TooDeep: return QStringLiteral("the tree is deeper than %1").arg(number);
    case Kind::PageUnreadable: return QStringLiteral("page %1 cannot be read").arg(page);
    case Kind::NotTablePage: return QStringLiteral("page %1 is no table page (kind %2)").arg(page).arg(number);
    case Kind::CellsBeyondRoom: return QStringLiteral("page %1 has more cells than room").arg(page);
    case Kind::CellOutOfPage: return QStringLiteral("a cell of page %1 is out of the page").arg(page);
    }
    return {};
}

SqliteTreeScan ScanSqliteTableTree(const QString &file, quint32 rootPage,
                                   const std::function<bool(quint64 payload)> &row,
                                   const std::function<bool()> &stopRequested, SqliteTreeDamage *damage)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly) || in.size() < kHeaderBytes)
        return SqliteTreeScan::NotSqlite;
    const QByteArray header = in.read(kHeaderBytes);
    if (header.size() < kHeaderBytes || !header.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return SqliteTreeScan::NotSqlite;
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    quint32 pageSize = bigEndian(h + 16, 2);
    // The two-byte field cannot hold 65536, so the file format stores it as 1.
    if (pageSize == 1)
        pageSize = 65536;
    // Byte 20 is the space reserved at each page's end; cells must lie below pageSize minus it.
    const quint32 usable = pageSize - h[20];
    using Kind = SqliteTreeDamage::Kind;
    const auto damaged = [damage](Kind kind, quint32 page, quint32 number = 0) {
        *damage = {kind, page, number};
        return SqliteTreeScan::Damaged;
    };
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 || usable < 480)
        return damaged(Kind::PageSize, 0, pageSize);
    // Pages are numbered from 1, and a trailing partial page is not counted.
    const qint64 pageCount = in.size() / pageSize;

    // Indexed by page number, hence one slot more than the count, with slot 0 unused.
    std::vector<bool> visited(size_t(pageCount) + 1, false);
    std::vector<PageToVisit> pending{{rootPage, 1}};
    QByteArray page(int(pageSize), Qt::Uninitialized);
    while (!pending.empty()) {
        if (stopRequested && stopRequested())
            return SqliteTreeScan::Stopped;
        const PageToVisit at = pending.back();
        pending.pop_back();
        // The range is checked before visited is indexed, so a wild child number cannot read past
        // it.
        if (at.number < 1 || at.number > pageCount || visited[at.number])
            return damaged(Kind::PageOutOrTwice, at.number);
        if (at.depth > kMaxDepth)
            return damaged(Kind::TooDeep, at.number, kMaxDepth);
        visited[at.number] = true;
        // Page n starts at (n-1)*pageSize; e.g. page 3 of a 4096-byte file starts at 8192.
        if (!in.seek(qint64(at.number - 1) * pageSize) || in.read(page.data(), pageSize) != pageSize)
            return damaged(Kind::PageUnreadable, at.number);
        const auto *p = reinterpret_cast<const uchar *>(page.constData());
        const uchar *end = p + usable;
        // Page 1 begins with the 100-byte file header, and its b-tree header follows it.
        const quint32 start = at.number == 1 ? kHeaderBytes : 0;
        const quint8 kind = p[start];
        if (kind != kInteriorTable && kind != kLeafTable)
            return damaged(Kind::NotTablePage, at.number, kind);
        // The pointer array follows a 12-byte b-tree header on interior pages (the right-most
        // child sits at byte 8) and an 8-byte one on leaves.
        const quint32 cells = bigEndian(p + start + 3, 2);
        const quint32 pointers = start + (kind == kInteriorTable ? 12 : 8);
        // E.g. a leaf with 10 cells needs 8+20 bytes before its cells; a larger count is refused
        // before any pointer is read.
        if (pointers + 2 * cells > usable)
            return damaged(Kind::CellsBeyondRoom, at.number);
        if (kind == kInteriorTable)
            pending.push_back({bigEndian(p + start + 8, 4), at.depth + 1});
        for (quint32 i = 0; i < cells; ++i) {
            const quint32 offset = bigEndian(p + pointers + size_t{2} * i, 2);
            // A cell must start past the pointer array and leave 4 bytes of room, enough for an
            // interior cell's child number; a leaf's varint is also bounded by end.
            if (offset < pointers + 2 * cells || offset + 4 > usable)
                return damaged(Kind::CellOutOfPage, at.number);
            if (kind == kInteriorTable) {
                pending.push_back({bigEndian(p + offset, 4), at.depth + 1});
                continue;
            }
            // Only the payload size at the cell's start is read; the rowid and payload are not
            // parsed.
            quint64 payload = 0;
            if (!readVarint(p + offset, end, &payload))
                return damaged(Kind::CellOutOfPage, at.number);
            // The callback's false ends the scan as Ended rather than Done.
            if (!row(payload))
                return SqliteTreeScan::Ended;
        }
    }
    return SqliteTreeScan::Done;
}

} // namespace core
