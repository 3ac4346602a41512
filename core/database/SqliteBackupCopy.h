#pragma once

#include "core/database/BackupSource.h"

#include <QString>

namespace core {

class JobContext;

// Copies a SQLite backup into the new private file `target` as CopyBackupSource does, together with
// its write-ahead log ("-wal" beside it, a regular file: the backup is a copy of a database in use),
// and folds that log into the copy, so that the copy alone holds the last writes and can be opened
// immutable. The chosen file and its log are only read, never opened by SQLite. File and log
// together are at most `maxSize` bytes. Stop acts during both copies and the folding.
BackupSourceCheck CopySqliteBackup(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error);

} // namespace core
