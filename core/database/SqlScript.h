#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace core {

// Splits a script into single statements, because neither driver runs several statements in one
// call with bound values (QSQLITE refuses them outright). Statements end at ";" outside quotes,
// comments and PostgreSQL dollar quotes; a line holding only "GO" (any letter case) ends the
// current statement as well. Comments ("--", "/* */") are dropped and empty statements skipped.
// Trigger bodies with inner ";" are not supported.
QStringList splitSqlScript(const QString &script);

struct ScriptRunResult {
    bool ok = true;
    int executed = 0;          // statements that ran
    QString failedStatement;   // the first failing statement
    QString error;             // its error text, or why the script could not run
};

// Runs the statements in order and stops at the first failure. With inTransaction, all of them run
// in one transaction that is rolled back on a failure (both databases have transactional DDL).
ScriptRunResult runSqlStatements(QSqlDatabase &db, const QStringList &statements, bool inTransaction);

// Runs one statement inside the caller's transaction behind a savepoint, so that its failure
// leaves the transaction usable (PostgreSQL ends a transaction at its first error otherwise).
bool execBehindSavepoint(QSqlDatabase &db, const QString &sql);

// Reads a UTF-8 script file, splits it and runs it as above.
ScriptRunResult runSqlScriptFile(QSqlDatabase &db, const QString &path, bool inTransaction);

} // namespace core
