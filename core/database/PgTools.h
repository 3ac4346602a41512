#pragma once

#include "core/database/SqliteFiles.h"
#include "core/settings/ConnectionString.h"

#include <QHostAddress>
#include <QList>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace core {

// The PostgreSQL client programs (pg_dump, pg_restore) come with the server package: found on
// the PATH, else in the newest /usr/lib/postgresql/<version>/bin. Empty when missing.
QString findPgTool(const QString &name);

// The "dbname=..." connection text for a database, quoted so that no name is read as anything else.
QString pgDatabaseConnInfo(const QString &database);

// The environment of a client program: this process's, with the connection's PG* variables only.
QProcessEnvironment pgToolEnvironment(const DbConnectionInfo &server);

// Runs a PostgreSQL client program with an argument list (no shell). The server, port, user and
// password travel in the child's environment only (PGHOST, PGPORT, PGUSER, PGPASSWORD), never
// on its command line; other PG* variables of this process are not passed on.
struct PgToolRun {
    bool ok = false;        // started, ended normally with exit code 0
    QByteArray output;      // standard output
    QString error;          // why not: standard error or the start failure
};
PgToolRun runPgTool(const QString &tool, const QStringList &arguments, const DbConnectionInfo &server);

// The server of an open PostgreSQL connection runs on this computer: reached through a local
// socket, or its address (inet_server_addr) is one of this computer's. Any error gives false.
bool PgServerIsLocal(QSqlDatabase db);
// The decision on an address the server reported (empty: a local socket).
bool isLocalServerAddress(const QString &serverAddress, const QList<QHostAddress> &localAddresses);

// pg_dump in its custom format into `target`.
FileStepResult PgDump(const DbConnectionInfo &database, const QString &target);
// One entry of an archive's table of contents (a line of "pg_restore --list"): its type ("TABLE",
// "TABLE DATA", "FUNCTION" ...), schema and name ("checkinout", "checkinout ix_checkinout" for a
// constraint, "checkinout logid" for a column default).
struct PgArchiveEntry {
    QString type;
    QString schema;
    QString name;
    QString object() const; // "FUNCTION public.spy()", as the operator is told
};
// The entries of a "pg_restore --list" listing; a line that cannot be read gives an entry of
// the type "?" holding the line.
std::vector<PgArchiveEntry> parsePgArchiveList(const QString &listing);

struct ReferenceSchemas;
// The first entry that no backup of this program holds: any type other than tables, their data,
// views, sequences, indexes, constraints and column defaults (and the archive's settings and
// privileges, which the restore leaves out), or one of those whose name is not in the schemas the
// program takes.
std::optional<PgArchiveEntry> firstForeignArchiveEntry(const std::vector<PgArchiveEntry> &entries,
                                                       const ReferenceSchemas &references);

// Whether the file is a pg_dump archive of this program's database, checked without touching the
// program's database: pg_restore can read it; its table of contents holds nothing that a backup of
// this program never holds (firstForeignArchiveEntry); the SQL the restore would send holds only
// statements of a backup of ours (PgRestoreScriptChecker), whatever entry carries them; it holds
// every table of ours; and its schema,
// restored without data into a scratch database on the server of `server` and brought up to date,
// is that of a database the program makes from its own scripts.
FileStepResult CheckPgBackupFile(const DbConnectionInfo &server, const QString &file);
// Restores an archive into the database in one transaction (objects of the archive are dropped
// and made again; nothing changes when any step fails), without its privileges or owners.
FileStepResult PgRestore(const DbConnectionInfo &database, const QString &file);

} // namespace core
