#pragma once

#include "core/database/BackupRows.h"

#include <QString>

class QSqlDatabase;
class QSqlError;

namespace core {

// What SQLite or the PostgreSQL server reported, said in the chosen language ("磁盘已满"), with
// their own words after it, marked as theirs ("（SQLite：database or disk is full）"), and what it
// puts at fault.
struct DatabaseFailure {
    RestoreFault fault = RestoreFault::Server;
    QString shown;
};

// From a SQLite result code (extended codes too) and its message.
DatabaseFailure sqliteFailure(int resultCode, const QString &message);
// From a PostgreSQL SQLSTATE (empty when the server sent none, as when the connection is lost) and
// its message; `connectionLost` says the connection is no longer usable.
DatabaseFailure pgFailure(const QString &sqlState, const QString &message, bool connectionLost = false);
// A statement's error on `db`: its code where the driver gives one (SQLite's result code,
// PostgreSQL's SQLSTATE), else the connection's state.
DatabaseFailure failureOf(const QSqlDatabase &db, const QSqlError &error);
// An error known only by its text on `db`: SQLite's last result code of the connection, or
// whether the PostgreSQL connection is lost; `fault` when neither tells.
DatabaseFailure failureOf(const QSqlDatabase &db, const QString &message, RestoreFault fault);

} // namespace core
