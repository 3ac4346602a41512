#pragma once

#include "core/database/RestoreCopy.h"

#include <QString>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace core {

// Rows a batch statement of the SQLite writer takes at most, and the bytes of text and blobs it
// holds back at most before they are written (a row near the value cap is written on its own).
inline constexpr int kSqliteBatchRows = 128;
inline constexpr qint64 kSqliteBatchBytes = qint64{1024} * 1024;

// The restore's writer on SQLite, through the C API of the live connection's own handle. Rows go
// in by batches, one statement of many rows each: a statement's own work (its cursors on the table
// and each index, the id counter) is done once a batch, not once a row. The statements are INSERT
// OR FAIL, so a batch that fails keeps the rows before the failing one and SQLite's count of them
// names that row (failedRow()); the restore rolls everything back anyway. Null when the statement
// cannot be prepared, with SQLite's words in `error`.
std::unique_ptr<TableWriter> makeSqliteRowWriter(sqlite3 *db, const QString &table, const QStringList &columns,
                                                 QString *error);

} // namespace core
