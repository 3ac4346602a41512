#pragma once

#include "core/database/DbDateTime.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace core {

// The SQL text that differs between the embedded database (SQLite) and the server database
// (PostgreSQL). Chosen by the connection's driver. Every query that touches one of these points asks
// the dialect for its text; everything from outside is bound as a parameter.
class Dialect {
public:
    enum class Kind { Sqlite, Postgres };

    explicit Dialect(Kind kind = Kind::Sqlite) : m_kind(kind) {}
    // QSQLITE gives SQLite; QPSQL gives PostgreSQL.
    static Dialect of(const QSqlDatabase &db);

    Kind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == Kind::Sqlite; }
    bool isPostgres() const { return m_kind == Kind::Postgres; }

    // A text id read as a number, for "order by" and "max": CAST(x AS REAL) / CAST(x AS numeric).
    QString numeric(const QString &expression) const;

    // DDL of an auto-increment integer primary key column (without the column name).
    QString identityPrimaryKey() const;
    QString blobType() const;
    // DDL of a column compared without regard to case by the dialect's noCase helpers.
    QString nameColumnType(int width) const;

    // "<insert> RETURNING <idColumn>": both databases hand back the new id this way.
    QString returning(const QString &insertSql, const QString &idColumn) const;
    // "INSERT INTO t (a,b) VALUES (:a,:b) ON CONFLICT DO NOTHING": a duplicate of any unique key is
    // skipped without an error, so an open transaction stays usable. With conflictColumns only a
    // duplicate of the unique index on exactly those columns is skipped ("ON CONFLICT (c) DO
    // NOTHING"); a clash with any other unique index stays an error.
    QString insertIgnore(const QString &table, const QStringList &columns,
                         const QStringList &conflictColumns = {}) const;

    // "<column> = <placeholder>" without regard to letter case.
    QString equalsNoCase(const QString &column, const QString &placeholder) const;
    // An order-by term that sorts names without regard to case.
    QString orderNoCase(const QString &column) const;

    // " LIMIT n".
    QString limit(int rows) const;

    // Server catalogue (PostgreSQL only; SQLite has none and gives an empty text).
    QString listDatabasesSql() const;
    // "CREATE DATABASE <quoted name>" for a name that isValidDatabaseName accepts, else empty.
    QString createDatabaseSql(const QString &name) const;
    static bool isValidDatabaseName(const QString &name);

    QString dropViewIfExists(const QString &view) const;
    // Statements adding columns ("name type ..." each): one statement per column in SQLite, one
    // ALTER with several ADD COLUMN in PostgreSQL.
    QStringList addColumns(const QString &table, const QStringList &columnDefinitions) const;
    // Changes a column's type; SQLite keeps any text in any column and needs no statement (empty).
    QString alterColumnType(const QString &table, const QString &column, const QString &type) const;

private:
    Kind m_kind;
};

// A table or column name in double quotes, a quote in it doubled: the same on both databases.
QString quotedIdentifier(const QString &name);

// Binding helpers: Yes/No columns take 0/1, date-time columns the full text, text date columns the
// day text. No code binds a bool or a QDateTime directly.
void bindBool(QSqlQuery &q, const QString &placeholder, bool value);
void bindDateTime(QSqlQuery &q, const QString &placeholder, const DbDateTime &value);
void bindDateText(QSqlQuery &q, const QString &placeholder, const DbDateText &value);
// A value as it is bound: a bool becomes 0/1, a QDateTime its full "yyyy-MM-dd HH:mm:ss" text;
// anything else is unchanged.
QVariant toDbValue(const QVariant &value);
// A Yes/No column read back: any non-zero number is true.
bool boolFromDb(const QVariant &value);

// Runs a prepared "... RETURNING id" query and gives the new id; the query is finished afterwards
// so that a transaction can commit.
std::optional<qint64> execReturningId(QSqlQuery &q);

} // namespace core
