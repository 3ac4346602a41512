/*
 * Turns a SQLite result code or a PostgreSQL SQLSTATE into one of a fixed set of phrases in the
 * operator's language, each tied to the RestoreFault it blames, and appends the driver's own
 * message. sqliteSaid and pgSaid choose the phrase and said formats it. failureOf picks the path
 * by driver name and falls back to the connection's state when the error carries no usable code.
 */
#include "core/database/DatabaseFailure.h"

#include "core/database/DriverHandle.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <postgresql/libpq-fe.h>
#include <sqlite3.h>

namespace core {

namespace {

// One reportable cause: its language key, the Chinese text used when the key is not found, and the
// fault it assigns.
struct Said {
    const char *key;
    const char *fallback;
    RestoreFault fault;
};

constexpr Said kNotADatabase{"DbSaysNotDatabase", "文件不是数据库", RestoreFault::File};
constexpr Said kDamaged{"DbSaysDamaged", "文件已损坏", RestoreFault::File};
constexpr Said kNoMemory{"DbSaysNoMemory", "内存不足", RestoreFault::Memory};
constexpr Said kDiskFull{"DbSaysDiskFull", "磁盘已满", RestoreFault::Room};
constexpr Said kDiskError{"DbSaysDiskError", "磁盘读写出错", RestoreFault::Server};
constexpr Said kLocked{"DbSaysLocked", "数据库正被其他连接占用", RestoreFault::Server};
constexpr Said kConnectionLost{"DbSaysConnectionLost", "与数据库服务器的连接失败", RestoreFault::Server};
constexpr Said kValueRefused{"DbSaysValueRefused", "数据不符合表的约束", RestoreFault::File};
constexpr Said kTooLarge{"DbSaysTooLarge", "数据过大", RestoreFault::File};
constexpr Said kOther{"DbSaysOther", "数据库报告错误", RestoreFault::Server};

DatabaseFailure said(const Said &what, const char *system, const QString &message)
{
    // simplified() folds line breaks and runs of blanks, so a multi-line driver message fits
    // inside the parentheses; a message of only blanks gives the phrase alone.
    const QString words = message.simplified();
    const QString phrase = GetLangText("Resource", what.key, what.fallback);
    if (words.isEmpty())
        return {what.fault, phrase};
    return {what.fault,
            FormatLangText(GetLangText("Resource", "DbTheirWords", "%s（%s：%s）"),
                           {phrase, QString::fromLatin1(system), words})};
}

const Said &sqliteSaid(int resultCode)
{
    // Masking keeps the primary code: SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR, and so
    // reads as a disk error.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB: return kNotADatabase;
    case SQLITE_CORRUPT: return kDamaged;
    case SQLITE_NOMEM: return kNoMemory;
    case SQLITE_FULL: return kDiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return kDiskError;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kLocked;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH: return kValueRefused;
    case SQLITE_TOOBIG: return kTooLarge;
    default: return kOther;
    }
}

const Said &pgSaid(const QString &sqlState, bool connectionLost)
{
    // A lost connection wins over any code. Class 08 holds the connection exceptions; single
    // SQLSTATEs come next, then the data (22) and integrity-constraint (23) classes.
    if (connectionLost || sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
        return kConnectionLost;
    if (sqlState == QLatin1String("53100"))
        return kDiskFull;
    if (sqlState == QLatin1String("53200"))
        return kNoMemory;
    if (sqlState == QLatin1String("58030"))
        return kDiskError;
    if (sqlState == QLatin1String("XX001") || sqlState == QLatin1String("XX002"))
        return kDamaged;
    if (sqlState == QLatin1String("55P03") || sqlState == QLatin1String("40P01"))
        return kLocked;
    if (sqlState == QLatin1String("54000"))
        return kTooLarge;
    if (sqlState.startsWith(QLatin1String("22")) || sqlState.startsWith(QLatin1String("23")))
        return kValueRefused;
    return kOther;
}

bool isSqlite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QSQLITE");
}

bool pgConnectionLost(const QSqlDatabase &db)
{
    PGconn *conn = pgConnOf(db);
    // With no libpq handle, only whether Qt considers the connection open can tell.
    return conn ? PQstatus(conn) != CONNECTION_OK : !db.isOpen();
}

} // namespace

DatabaseFailure sqliteFailure(int resultCode, const QString &message)
{
    return said(sqliteSaid(resultCode), "SQLite", message);
}

DatabaseFailure pgFailure(const QString &sqlState, const QString &message, bool connectionLost)
{
    return said(pgSaid(sqlState, connectionLost), "PostgreSQL", message);
}

DatabaseFailure failureOf(const QSqlDatabase &db, const QSqlError &error)
{
    // error.text() serves when the driver gave no text of its own.
    const QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (isSqlite(db)) {
        bool numeric = false;
        const int code = error.nativeErrorCode().toInt(&numeric);
        if (numeric)
            return sqliteFailure(code, message);
        // A SQLite error without a numeric code falls back to the connection's last result code,
        // and blames the server when that code says nothing.
        return failureOf(db, message, RestoreFault::Server);
    }
    return pgFailure(error.nativeErrorCode(), message, pgConnectionLost(db));
}

DatabaseFailure failureOf(const QSqlDatabase &db, const QString &message, RestoreFault fault)
{
    if (isSqlite(db)) {
        sqlite3 *handle = sqliteHandleOf(db);
        const int code = handle ? sqlite3_extended_errcode(handle) : SQLITE_ERROR;
        // These four codes name no specific cause, so they, and a missing handle (read as
        // SQLITE_ERROR), fall through to the generic phrase.
        if (code != SQLITE_OK && code != SQLITE_ERROR && code != SQLITE_DONE && code != SQLITE_ROW)
            return sqliteFailure(code, message);
    } else if (pgConnectionLost(db)) {
        return pgFailure(QString(), message, true);
    }
    DatabaseFailure failure = said(kOther, isSqlite(db) ? "SQLite" : "PostgreSQL", message);
    // The generic phrase carries the caller's fault instead of kOther's Server.
    failure.fault = fault;
    return failure;
}

} // namespace core
