#pragma once

#include "core/database/BackupRows.h"
#include "core/database/RestoreValues.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace core {

// The room left on the volume that holds `folder` (bytes); nullopt where it cannot be told.
using RoomProbe = std::function<std::optional<qint64>(const QString &folder)>;

// The room on a folder's volume as this process sees it (QStorageInfo); nullopt for a folder it
// cannot stat.
std::optional<qint64> roomOnVolume(const QString &folder);

// Decoded values may come to this many times the backup file's size. The program's own backups
// stay far below: a SQLite backup is uncompressed, a pg_dump archive is zlib-compressed text.
inline constexpr qint64 kSqliteUnpackRatio = 4;
inline constexpr qint64 kPgUnpackRatio = 100;
// Below this many decoded bytes the ratio is not held: a small file cannot fill a disk.
inline constexpr qint64 kUnpackFloor = qint64{16} << 20;
// Room the restore leaves free on the database's volume, beyond all it writes.
inline constexpr qint64 kRoomMargin = qint64{64} << 20;

// Bounds what a restore writes, counted as the rows stream in: the decoded rows against the
// backup file's size (kSqliteUnpackRatio / kPgUnpackRatio), and what the rows cost on disk against
// the room on the database's volume less kRoomMargin. Values count as the database stores them:
// text as its UTF-8 bytes, numbers at their width. A row costs its record and its entry in each of
// the table's indexes, on the pages that hold them with the room a page leaves unused. On SQLite
// the rollback journal counts the live file's size at the start, and the rows fill the pages the
// dropped tables left before the file grows. On PostgreSQL rows and index entries count once more
// for the WAL (against the room of pg_wal's volume where it lies on another one and this process
// may look), and the largest index once more for the sort that makes it again after the rows (one
// index is made at a time). The copies written before the rows (the backup's, the kept ".dat") are
// on the volume already when the room is read.
class RestoreSizeBound {
public:
    RestoreSizeBound(qint64 backupFileSize, RoomProbe roomOf);

    // Reads the room of the live database's volume, on the copy's connection: the database file's
    // folder on SQLite, the server's data directory on PostgreSQL where the login may read it and
    // this process may stat it (otherwise only the ratio holds).
    void start(QSqlDatabase &live);

    // The table whose rows come next, before its rows go in: `columns` in the order of the rows'
    // values; its indexes are read from the live database.
    void startTable(QSqlDatabase &live, const QString &table, const std::vector<RestoreColumn> &columns);

    // Counts one checked row, its values typed for its column; false with `refusal` (fault Room)
    // once a bound is passed.
    bool addRow(const BackupRow &row, RestoreRefusal *refusal);

    qint64 decodedBytes() const { return m_decoded; }
    qint64 writtenBytes() const;
    // PostgreSQL: what the WAL takes on a volume of its own; 0 where it counts with the files.
    qint64 walWrittenBytes() const;
    std::optional<qint64> room() const { return m_room; }

private:
    qint64 sqliteRowCost(const BackupRow &row) const;
    qint64 pgRowCost(const BackupRow &row);

    qint64 m_backupSize;
    RoomProbe m_roomOf;
    bool m_sqlite = false;
    qint64 m_ratio = kPgUnpackRatio;
    qint64 m_pageSize = 8192;
    std::optional<qint64> m_room;
    qint64 m_decoded = 0;
    qint64 m_fixed = 0;    // written whatever the rows: SQLite's journal, PostgreSQL's new files and WAL segment
    qint64 m_rows = 0;     // the rows with their index entries
    qint64 m_reusable = 0; // SQLite: the free pages the rows take first
    qint64 m_largestIndex = 0;
    std::optional<qint64> m_walRoom; // PostgreSQL: the room where pg_wal lies on another volume
    qint64 m_walRows = 0;
    std::vector<qint64> m_indexBytes; // PostgreSQL: each index of the table, as the rows came
    std::vector<RestoreColumn> m_columns;
    // Each index of the table: the positions of its columns in the rows, -1 for an expression.
    std::vector<std::vector<int>> m_indexes;
};

} // namespace core
