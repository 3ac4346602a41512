#include "core/database/RestoreSizeBound.h"

#include "core/database/Dialect.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStorageInfo>
#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace core {

namespace {

// SQLite: a record's header begins with its length, two bytes for any header of a table of ours.
// A table's cell adds its payload's length and its row id as varints and its pointer on the page;
// an index's cell its payload's length and its pointer, its record ending in the row id. A page
// has its header. Cells come in key order to a table and in any order to an index, whose pages
// hold at least two thirds of the keys they could (85-90 % seen for punches, in order or not).
constexpr qint64 kSqliteRecordHeader = 2;
constexpr qint64 kSqliteTableCellExtra = 9 + 2;
constexpr qint64 kSqliteIndexCellExtra = 2;
constexpr qint64 kSqliteIndexRowId = 1 + 8;
constexpr qint64 kSqlitePageHeader = 12;
constexpr qint64 kSqliteIndexFillNum = 3, kSqliteIndexFillDen = 2;
// A rollback journal's page goes with its number and checksum; the journal's header takes a sector.
constexpr qint64 kSqliteJournalPageExtra = 8;
constexpr qint64 kSqliteJournalHeader = 64 << 10;
// PostgreSQL: a page and the room its header leaves; a row's pointer; the row size past which
// its large values go beside it (TOAST) in chunks, each a row of its own with an index entry.
constexpr qint64 kPgPage = 8192;
constexpr qint64 kPgPageRoom = kPgPage - 24;
constexpr qint64 kPgRowPointer = 4;
constexpr qint64 kPgRowLimit = 2036;
constexpr qint64 kPgToastChunk = 1996;
constexpr qint64 kPgToastChunkOverhead = 24 + 12 + kPgRowPointer + 64;
// An index entry's header, and its pages (filled to 90% when an index is made) over its entries.
constexpr qint64 kPgIndexTupleHeader = 8;
constexpr qint64 kPgIndexPagesNum = 9 * kPgPage, kPgIndexPagesDen = 8 * kPgPageRoom;
// An index key the row does not give: an expression (a numeric cast of a text id) or a column
// left to its default (a time's text).
constexpr qint64 kPgExpressionKey = 24;
constexpr qint64 kSqliteExpressionKey = 1 + 8;
// A WAL segment the server may begin beyond those it has; each relation's first pages.
constexpr qint64 kPgWalSegment = qint64{16} << 20;
constexpr qint64 kPgRelationFiles = qint64{64} << 10;

// The UTF-8 bytes of `text`, counted without converting it (a lone surrogate becomes U+FFFD).
qint64 utf8Bytes(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qint64 bytes = n;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = units[i];
        if (u < 0x80)
            continue;
        if (u < 0x800) {
            bytes += 1;
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
            bytes += 2; // four bytes for the pair's two units
            ++i;
        } else {
            bytes += 2;
        }
    }
    return bytes;
}

// The bytes of a text or blob value; -1 for another.
qint64 storedBytes(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return utf8Bytes(*static_cast<const QString *>(value.constData()));
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(value.constData())->size();
    default: return -1;
    }
}

qint64 decodedValueBytes(const QVariant &value)
{
    if (value.isNull())
        return 0;
    const qint64 bytes = storedBytes(value);
    return bytes < 0 ? 8 : bytes;
}

int varintBytes(quint64 v)
{
    int bytes = 1;
    while (v > 0x7f && bytes < 9) {
        v >>= 7;
        ++bytes;
    }
    return bytes;
}

// An integer's body in a SQLite record.
qint64 sqliteIntegerBytes(qint64 v)
{
    if (v == 0 || v == 1)
        return 0;
    const quint64 u = v < 0 ? ~quint64(v) : quint64(v);
    if (u < (quint64{1} << 7))
        return 1;
    if (u < (quint64{1} << 15))
        return 2;
    if (u < (quint64{1} << 23))
        return 3;
    if (u < (quint64{1} << 31))
        return 4;
    if (u < (quint64{1} << 47))
        return 6;
    return 8;
}

// A value in a SQLite record: its type's varint in the header and its body.
qint64 sqliteValueBytes(const QVariant &value)
{
    if (value.isNull())
        return 1;
    if (const qint64 bytes = storedBytes(value); bytes >= 0)
        return varintBytes(quint64(bytes) * 2 + 13) + bytes;
    if (value.typeId() == QMetaType::Double)
        return 1 + 8;
    return 1 + sqliteIntegerBytes(value.toLongLong());
}

// A record of `payload` bytes in its cell (`cellExtra` beside the record and its length) on the
// pages of `pageSize`: its share of a page, which holds as many whole cells as fit, or, beyond
// `maxLocal`, the pages it has to itself with its overflow pages.
qint64 sqliteOnPages(qint64 payload, qint64 cellExtra, qint64 maxLocal, qint64 pageSize)
{
    const qint64 room = pageSize - kSqlitePageHeader;
    if (payload <= maxLocal) {
        const qint64 cell = payload + varintBytes(quint64(payload)) + cellExtra;
        if (const qint64 perPage = room / cell; perPage > 0)
            return (pageSize + perPage - 1) / perPage;
    }
    return ((payload + room - 1) / room + 1) * pageSize;
}

// The largest payload a cell keeps on its page (SQLite's maxLocal), in a table and in an index.
qint64 sqliteTableLocal(qint64 pageSize)
{
    return pageSize - 35;
}
qint64 sqliteIndexLocal(qint64 pageSize)
{
    return (pageSize - 12) * 64 / 255 - 23;
}

qint64 alignedTo(qint64 bytes, qint64 alignment)
{
    return (bytes + alignment - 1) / alignment * alignment;
}

// A row of `bytes` with its pointer on PostgreSQL's pages: its share of a page, which holds as
// many whole rows as fit.
qint64 pgOnPages(qint64 bytes)
{
    const qint64 row = alignedTo(bytes, 8) + kPgRowPointer;
    if (const qint64 perPage = kPgPageRoom / row; perPage > 0)
        return (kPgPage + perPage - 1) / perPage;
    return (row + kPgPageRoom - 1) / kPgPageRoom * kPgPage;
}

// A value of `bytes` kept beside its row (TOAST): its chunks with their index entries.
qint64 pgToastBytes(qint64 bytes)
{
    const qint64 whole = bytes / kPgToastChunk, rest = bytes % kPgToastChunk;
    return whole * (kPgPage / 4 + kPgToastChunkOverhead) + (rest ? pgOnPages(rest + 40) + kPgToastChunkOverhead : 0);
}

// Where a value ends in a PostgreSQL row or index entry that has come to `offset`: a number at its
// width's alignment, a short text (one byte of length) where it is, a longer one at four.
qint64 pgPlaced(qint64 offset, const RestoreColumn &column, const QVariant &value)
{
    if (value.isNull())
        return offset;
    if (const qint64 bytes = storedBytes(value); bytes >= 0)
        return bytes < 127 ? offset + 1 + bytes : alignedTo(offset, 4) + 4 + bytes;
    const qint64 width = column.kind != RestoreColumn::Kind::Integer ? 8
        : column.minimum >= std::numeric_limits<qint16>::min()       ? 2
        : column.minimum >= std::numeric_limits<qint32>::min()       ? 4
                                                                     : 8;
    return alignedTo(offset, width) + width;
}

QString megabytes(qint64 bytes)
{
    return QString::number((std::max<qint64>(bytes, 0) + (1 << 20) - 1) >> 20);
}

// The server's data directory, where the login may read the setting (pg_settings shows only
// what it may see, so no error spoils the transaction).
QString pgDataDirectory(QSqlDatabase &live)
{
    QSqlQuery q(live);
    if (q.exec(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'data_directory'")) && q.next())
        return q.value(0).toString();
    return {};
}

// The folder pg_wal leads to where it lies on another volume than the data directory and this
// process may look; empty otherwise.
QString pgWalApart(const QString &dataDirectory)
{
    if (dataDirectory.isEmpty())
        return {};
    const QString wal = dataDirectory + QStringLiteral("/pg_wal");
    struct stat data {};
    struct stat log {};
    if (::stat(QFile::encodeName(dataDirectory).constData(), &data) != 0
        || ::stat(QFile::encodeName(wal).constData(), &log) != 0 || !S_ISDIR(log.st_mode) || log.st_dev == data.st_dev)
        return {};
    return QFileInfo(wal).canonicalFilePath();
}

} // namespace

std::optional<qint64> roomOnVolume(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return std::nullopt;
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    return storage.bytesAvailable();
}

RestoreSizeBound::RestoreSizeBound(qint64 backupFileSize, RoomProbe roomOf)
    : m_backupSize(backupFileSize), m_roomOf(roomOf ? std::move(roomOf) : RoomProbe(roomOnVolume))
{
}

void RestoreSizeBound::start(QSqlDatabase &live)
{
    m_decoded = 0;
    m_fixed = 0;
    m_rows = 0;
    m_walRows = 0;
    m_walRoom.reset();
    m_reusable = 0;
    m_largestIndex = 0;
    m_columns.clear();
    m_indexes.clear();
    m_indexBytes.clear();
    m_sqlite = Dialect::of(live).isSqlite();
    QString folder;
    QSqlQuery q(live);
    if (m_sqlite) {
        m_ratio = kSqliteUnpackRatio;
        const QFileInfo file(q.exec(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                                     && q.next()
                                 ? q.value(0).toString()
                                 : QString());
        folder = file.filePath().isEmpty() ? QString() : file.absolutePath();
        if (q.exec(QStringLiteral("PRAGMA page_size")) && q.next())
            m_pageSize = std::max<qint64>(q.value(0).toLongLong(), 512);
        // The rollback journal takes the live pages as they were (the dropped tables' pages are
        // wiped, so each of them); the new schema's pages are not written yet. The rows then fill
        // the pages the dropped tables left before the file grows.
        m_fixed = file.size() + file.size() / m_pageSize * kSqliteJournalPageExtra + kSqliteJournalHeader;
        if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE rootpage > 0")) && q.next())
            m_fixed += q.value(0).toLongLong() * m_pageSize;
        if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
            m_reusable = q.value(0).toLongLong() * m_pageSize;
    } else {
        m_ratio = kPgUnpackRatio;
        folder = pgDataDirectory(live);
        if (q.exec(QStringLiteral("SELECT count(*) FROM pg_class WHERE relnamespace = 'public'::regnamespace"))
            && q.next())
            m_fixed += q.value(0).toLongLong() * kPgRelationFiles;
        // The WAL counts on its own volume where pg_wal lies on another one, else with the files.
        if (const QString wal = pgWalApart(folder); !wal.isEmpty())
            m_walRoom = m_roomOf(wal);
        if (!m_walRoom)
            m_fixed += kPgWalSegment;
    }
    m_room = folder.isEmpty() ? std::nullopt : m_roomOf(folder);
}

void RestoreSizeBound::startTable(QSqlDatabase &live, const QString &table, const std::vector<RestoreColumn> &columns)
{
    m_columns = columns;
    m_indexes.clear();
    m_indexBytes.clear();
    // Each index's columns by name in order; a null name for an expression.
    QSqlQuery q(live);
    if (m_sqlite) {
        q.prepare(QStringLiteral("SELECT l.name, x.name FROM pragma_index_list(:t) l, pragma_index_xinfo(l.name) x "
                                 "WHERE x.key = 1 ORDER BY l.seq, x.seqno"));
        q.bindValue(QStringLiteral(":t"), table);
    } else {
        q.prepare(QStringLiteral(
            "SELECT i.indexrelid, a.attname FROM pg_index i CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH "
            "ORDINALITY AS k(attnum, n) LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum "
            "WHERE i.indrelid = to_regclass(:t) ORDER BY i.indexrelid, k.n"));
        q.bindValue(QStringLiteral(":t"), QStringLiteral("public.") + quotedIdentifier(table));
    }
    if (!q.exec())
        return;
    QString index;
    while (q.next()) {
        if (m_indexes.empty() || q.value(0).toString() != index)
            m_indexes.emplace_back();
        index = q.value(0).toString();
        const QString column = q.value(1).isNull() ? QString() : q.value(1).toString().toLower();
        const auto at = std::find_if(m_columns.begin(), m_columns.end(),
                                     [&](const RestoreColumn &c) { return !column.isEmpty() && c.name == column; });
        m_indexes.back().push_back(at == m_columns.end() ? -1 : int(at - m_columns.begin()));
    }
    m_indexBytes.assign(m_indexes.size(), 0);
}

// The record on the table's pages, and its entry in each index (its key and the row id) on pages
// filled as keys in any order fill them.
qint64 RestoreSizeBound::sqliteRowCost(const BackupRow &row) const
{
    qint64 record = kSqliteRecordHeader;
    for (const QVariant &value : row)
        record += sqliteValueBytes(value);
    qint64 cost = sqliteOnPages(record, kSqliteTableCellExtra, sqliteTableLocal(m_pageSize), m_pageSize);
    for (const std::vector<int> &index : m_indexes) {
        qint64 key = kSqliteRecordHeader + kSqliteIndexRowId;
        for (const int column : index)
            key += column < 0 || size_t(column) >= row.size() ? kSqliteExpressionKey
                                                              : sqliteValueBytes(row[size_t(column)]);
        cost += sqliteOnPages(key, kSqliteIndexCellExtra, sqliteIndexLocal(m_pageSize), m_pageSize)
            * kSqliteIndexFillNum / kSqliteIndexFillDen;
    }
    return cost;
}

// The row on the table's pages, its large values beside it, and its entry in each index; twice,
// for the WAL. Each index's entries are added up for the sort that makes it after the rows.
qint64 RestoreSizeBound::pgRowCost(const BackupRow &row)
{
    const auto isNull = [](const QVariant &value) { return value.isNull(); };
    // The row's header, with its map of nulls where it has a null.
    const bool nulls = std::any_of(row.begin(), row.end(), isNull);
    qint64 inRow = alignedTo(23 + (nulls ? (qint64(m_columns.size()) + 7) / 8 : 0), 8);
    qint64 aside = 0;
    // Long values the server moves beside a row that is too long, each leaving a pointer.
    qint64 movable = 0, movableAside = 0, moved = 0;
    constexpr qint64 pointer = 18 + 3;
    for (size_t i = 0; i < row.size() && i < m_columns.size(); ++i) {
        const qint64 bytes = row[i].isNull() ? -1 : storedBytes(row[i]);
        if (bytes > kPgToastChunk) {
            inRow += pointer;
            aside += pgToastBytes(bytes);
            continue;
        }
        const qint64 end = pgPlaced(inRow, m_columns[i], row[i]);
        if (bytes >= 127) {
            movable += end - inRow;
            movableAside += pgToastBytes(bytes);
            ++moved;
        }
        inRow = end;
    }
    const qint64 cost = inRow <= kPgRowLimit ? pgOnPages(inRow) + aside
                                             : pgOnPages(inRow - movable + moved * pointer) + aside + movableAside;
    qint64 indexes = 0;
    for (size_t i = 0; i < m_indexes.size(); ++i) {
        const std::vector<int> &index = m_indexes[i];
        const bool keyNulls = std::any_of(index.begin(), index.end(), [&](int column) {
            return column >= 0 && size_t(column) < row.size() && row[size_t(column)].isNull();
        });
        // The entry's header, with its map of nulls where a key is null.
        qint64 key = alignedTo(kPgIndexTupleHeader + (keyNulls ? 4 : 0), 8);
        for (const int column : index)
            key = column < 0 || size_t(column) >= row.size()
                ? alignedTo(key, 8) + kPgExpressionKey
                : pgPlaced(key, m_columns[size_t(column)], row[size_t(column)]);
        const qint64 entry = (alignedTo(key, 8) + kPgRowPointer) * kPgIndexPagesNum / kPgIndexPagesDen + 1;
        m_indexBytes[i] += entry;
        m_largestIndex = std::max(m_largestIndex, m_indexBytes[i]);
        indexes += entry;
    }
    // Once in the files, once in the WAL, which may lie on a volume of its own.
    if (m_walRoom) {
        m_walRows += cost + indexes;
        return cost + indexes;
    }
    return 2 * (cost + indexes);
}

qint64 RestoreSizeBound::walWrittenBytes() const
{
    return m_walRoom ? kPgWalSegment + m_walRows : 0;
}

qint64 RestoreSizeBound::writtenBytes() const
{
    return m_fixed + std::max<qint64>(m_rows - m_reusable, 0) + m_largestIndex;
}

bool RestoreSizeBound::addRow(const BackupRow &row, RestoreRefusal *refusal)
{
    for (const QVariant &value : row)
        m_decoded += decodedValueBytes(value);
    m_rows += m_sqlite ? sqliteRowCost(row) : pgRowCost(row);
    const auto noRoom = [&](qint64 room, qint64 written, const char *volume) {
        if (written + kRoomMargin <= room)
            return false;
        *refusal = {FormatLangText(GetLangText("Resource", "RestoreNoRoom",
                                               "数据库所在磁盘的空间不足以恢复此备份：可用 %s MB，恢复已需 %s "
                                               "MB，另须留出 %s MB。未恢复任何内容。"),
                                   {megabytes(room), megabytes(written), megabytes(kRoomMargin)}),
                    QStringLiteral("no room: %1 bytes free on the %2 volume, %3 written, margin %4")
                        .arg(room)
                        .arg(QLatin1String(volume))
                        .arg(written)
                        .arg(kRoomMargin),
                    RestoreFault::Room};
        return true;
    };
    if ((m_room && noRoom(*m_room, writtenBytes(), "database's"))
        || (m_walRoom && noRoom(*m_walRoom, walWrittenBytes(), "WAL's")))
        return false;
    if (m_decoded > kUnpackFloor && m_decoded > m_ratio * m_backupSize) {
        *refusal = {
            FormatLangText(GetLangText("Resource", "RestoreOutOfProportion",
                                       "备份中的数据解开后超过文件大小（%s MB）的 %s "
                                       "倍，本软件的备份不会如此。未恢复任何内容。"),
                           {megabytes(m_backupSize), QString::number(m_ratio)}),
            QStringLiteral("the rows decode to more than %1 times the file's %2 bytes").arg(m_ratio).arg(m_backupSize),
            RestoreFault::Room};
        return false;
    }
    return true;
}

} // namespace core
