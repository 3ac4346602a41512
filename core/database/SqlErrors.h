#pragma once

#include <QSqlError>

namespace core {

// Whether a failed statement broke a unique key or primary key: the row's key is already stored
// (often by another workstation between a check and the write). Decided by the database's error
// code, never by its message text, which depends on the server's language: SQLSTATE 23505 on
// PostgreSQL, the extended result codes SQLITE_CONSTRAINT_UNIQUE and SQLITE_CONSTRAINT_PRIMARYKEY
// on SQLite.
bool IsUniqueViolation(const QSqlError &error);

} // namespace core
