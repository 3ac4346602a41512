#pragma once

class QSqlDatabase;
struct sqlite3;
struct pg_conn;
typedef struct pg_conn PGconn;

namespace core {

// The C library's own connection under an open Qt SQL connection, for what QtSql cannot do
// (interrupting a statement, result codes, bulk statements); null when the connection is closed
// or of the other database.
sqlite3 *sqliteHandleOf(const QSqlDatabase &db);
PGconn *pgConnOf(const QSqlDatabase &db);

} // namespace core
