#pragma once

#include "core/database/BackupRows.h"
#include "core/database/RestoreSizeBound.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace core {

// Writes checked rows into one table of the live database, with the program's own statements (or
// the program's own COPY on PostgreSQL). Values come typed: null, qlonglong, double, QString
// (text and times) or QByteArray (blob / bytea).
class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual bool write(const BackupRow &row, QString *error) = 0;
    // Writers by PostgreSQL's COPY text take a checked row as the backup's own line of it
    // (BackupRows::copyTextLine), sparing its encoding again.
    virtual bool takesCopyText() const { return false; }
    virtual bool writeCopyText(QByteArrayView /*line*/, QString * /*error*/) { return false; }
    // Ends the table's rows (a COPY is ended here, held rows are written).
    virtual bool finish(QString *error) = 0;
    // A writer that holds rows back fails on one of them later: the failing row, counted from the
    // table's first; 0 when that is the row just given (or the writer does not know).
    virtual qint64 failedRow() const { return 0; }
};

using TableWriterFactory = std::function<std::unique_ptr<TableWriter>(QSqlDatabase &live, const QString &table,
                                                                      const QStringList &columns, QString *error)>;

struct RestoreCopyHooks {
    TableWriterFactory writer;                              // empty: SQLite's (makeSqliteRowWriter)
    std::function<bool()> stopRequested;                    // polled between rows
    std::function<void(const QString &table)> tableStarted; // for the progress window
    RestoreSizeBound *sizeBound = nullptr;                  // counts each checked row; none: unbounded
};

struct RestoreCopyResult {
    bool ok = false;
    bool stopped = false;   // the operator stopped it; nothing is refused
    RestoreRefusal refusal; // when neither ok nor stopped
    qint64 rows = 0;        // rows copied
};

// Looks at a backup before the live database is touched: it holds every table that each database
// of ours has, none of our tables in a form that is refused, and counters that are numbers.
bool CheckBackupRows(BackupRows &backup, bool sqlite, RestoreRefusal *refusal);

// Makes the live database hold the backup's data in the program's own schema, inside the
// transaction the caller has open on `live` (and commits or rolls back): every table, view,
// index and sequence of the live database dropped, our schema made from our own creation script
// (or the oldest one, for a backup without BasePara.databasever), the rows of our tables and
// columns copied by column name, each value checked against its column, the program's upgrade
// run as a start runs it, and each counter of generated ids set to the larger of the highest id
// and the backup's own counter. Nothing of the backup runs.
RestoreCopyResult CopyBackupIntoLive(QSqlDatabase &live, BackupRows &backup, const RestoreCopyHooks &hooks);

} // namespace core
