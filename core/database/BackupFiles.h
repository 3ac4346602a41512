#pragma once

#include <QDate>
#include <QString>

namespace core {

// Where backups go and how they are named: one file a day below the program folder's "BackUp/",
// "yyyyMMdd.db" for a SQLite database and "Sql_yyyyMMdd.dat" (a pg_dump archive) for PostgreSQL.
enum class BackupKind { Sqlite, Postgres };

QString backupFolder(); // with a trailing "/"
QString backupFileFor(BackupKind kind, const QDate &day);

// A fresh name beside `target` for a file that is written first and renamed over `target` only
// once it is complete, so that a failure never leaves a half-written file under the real name.
// The name carries this run's mark (RunMark), so that what a killed run left can be told and
// removed (SweepLeftovers): ".<name>.<mark>.<hex>.part".
QString temporarySibling(const QString &target);

// Flushes a file's contents to the disk, so that a rename after it never exposes an empty file.
bool syncFile(const QString &path, QString *error);

// Renames `from` to `to` in one step, replacing `to` when it exists.
bool replaceFile(const QString &from, const QString &to, QString *error);

// Whether two paths name the same file (also through links or another spelling of the folder).
bool sameFile(const QString &a, const QString &b);

} // namespace core
