#pragma once

#include "core/database/SqliteFiles.h"
#include "core/settings/ConnectionString.h"

#include <QHostAddress>
#include <QList>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace core {

// The PostgreSQL client programs (pg_dump, pg_restore) come with the server package: found in
// the newest /usr/lib/postgresql/<version>/bin, else on the PATH. Empty when missing.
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

} // namespace core
