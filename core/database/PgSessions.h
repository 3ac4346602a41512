#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace core {

// This process's mark in its connections' application_name: "palvenora/<token>/", the token made
// once per process at random.
QString pgApplicationPrefix();
// The application_name of the program's connection `connectionName`: the prefix and the name,
// cut to what the server keeps (63 bytes) and to characters a connection string takes unquoted.
QString pgApplicationName(const QString &connectionName);
// The connect options of every PostgreSQL connection of the program (QSqlDatabase's notation):
// the timeout and the application_name.
QString pgConnectOptions(const QString &connectionName);

// A session on the database that is not one of this process's connections.
struct PgSession {
    int pid = 0;
    QString login;
    QString program; // its application_name; empty when it set none
    QString host;    // its address or host name; empty when the server does not show it
};

// The other client sessions on the database of `db` (its own and every connection of this process
// left out); nullopt with `error` set when the server cannot be asked.
std::optional<std::vector<PgSession>> otherPgSessions(QSqlDatabase db, QString *error);

} // namespace core
