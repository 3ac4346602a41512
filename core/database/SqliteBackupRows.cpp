/*
 * Reads tables, rows and AUTOINCREMENT counters out of a private SQLite backup copy for a restore,
 * refusing the backup with a text for the operator and one for the log when it cannot be read
 * within bounds. The constructor opens the file read-only and immutable, with triggers, views and
 * untrusted schema functions turned off and a limit on value length. Before any statement makes
 * SQLite parse the schema, tables() has ScanSqliteTableTree walk the schema table's tree to bound
 * its size and catch damage. readRows does the same with a table's own tree before stepping its
 * rows. tables() must run first: it fills m_spelled, which rowsWithinBound, readRows and counters
 * look names up in.
 */
#include "core/database/SqliteBackupRows.h"

#include "core/database/DatabaseFailure.h"
#include "core/database/Dialect.h"
#include "core/database/SqliteFileTree.h"
#include "core/database/SqliteInterrupt.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QUrl>
#include <algorithm>
#include <sqlite3.h>

namespace core {

namespace {

// A prepared statement, finalized with the object.
class Statement {
public:
    // On a failed prepare, whatever was made is finalized and the handle set to null. Callers
    // treat a null get() as failure and read sqlite3_errmsg.
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    // Copying is deleted so each statement is finalized exactly once.
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    sqlite3_stmt *get() const { return m_statement; }
    QString text(int column) const
    {
        // Converts using the column's byte count rather than a terminating zero.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// Maps the value's storage class to a QVariant: integers as qlonglong, reals as double, text as
// QString, blobs as QByteArray. NULL gives an invalid QVariant.
QVariant valueOf(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return qlonglong(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB: {
        const int size = sqlite3_column_bytes(statement, column);
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)), size);
    }
    default: return {};
    }
}

// Looks the key up in the "Resource" language section, falling back to the built-in text, and
// fills its %s places with args in order.
QString refusedText(const char *key, const char *fallback, std::initializer_list<LangArg> args)
{
    return FormatLangText(GetLangText("Resource", key, fallback), args);
}

// The bytes a row's values take as SQLite hands them over, before any is converted.
qint64 rowBytes(sqlite3_stmt *statement, int columns)
{
    qint64 bytes = 0;
    for (int i = 0; i < columns; ++i) {
        const int type = sqlite3_column_type(statement, i);
        // Text and blobs count their bytes; integers, reals and NULL count 8 each. A row of an
        // integer, a 10-byte text and a NULL counts 8+10+8 = 26.
        bytes += (type == SQLITE_TEXT || type == SQLITE_BLOB) ? sqlite3_column_bytes(statement, i) : 8;
    }
    return bytes;
}

// What our own reading found damaged, in the chosen language: these are the program's words, not
// SQLite's, so they carry no "SQLite:" mark.
QString damageText(const SqliteTreeDamage &damage)
{
    using Kind = SqliteTreeDamage::Kind;
    // The page kinds show damage.page. PageSize and TooDeep show damage.number instead.
    const QString page = QString::number(damage.page);
    switch (damage.kind) {
    case Kind::PageSize:
        return refusedText("RestoreTreePageSize", "页大小 %s 不是 SQLite 使用的大小", {QString::number(damage.number)});
    case Kind::PageOutOrTwice: return refusedText("RestoreTreePageOut", "第 %s 页超出文件或被重复引用", {page});
    case Kind::TooDeep: return refusedText("RestoreTreeTooDeep", "树的层数超过 %s", {QString::number(damage.number)});
    case Kind::PageUnreadable: return refusedText("RestoreTreePageUnreadable", "第 %s 页无法读取", {page});
    case Kind::NotTablePage:
        return refusedText("RestoreTreeNotTablePage", "第 %s 页不是表的页（类型 %s）",
                           {page, QString::number(damage.number)});
    case Kind::CellsBeyondRoom:
        return refusedText("RestoreTreeCellsBeyondRoom", "第 %s 页的单元数超出该页的容量", {page});
    case Kind::CellOutOfPage: return refusedText("RestoreTreeCellOutOfPage", "第 %s 页的一个单元超出该页", {page});
    }
    // A kind not listed above gives an empty text.
    return {};
}

} // namespace

QString SqliteTreeDamageText(const QString &where, const SqliteTreeDamage &damage)
{
    // where names the damaged part, e.g. SqliteSchemaTableWord() or the "表 %s" text of a table.
    return refusedText("RestoreTreeDamaged", "文件已损坏（%s：%s）", {where, damageText(damage)});
}

QString SqliteSchemaTableWord()
{
    return GetLangText("Resource", "RestoreTreeSchema", "数据库结构表");
}

// m_file is kept because ScanSqliteTableTree reads the file itself, apart from this connection.
SqliteBackupRows::SqliteBackupRows(const QString &file) : m_file(file)
{
    // The file is a private copy nobody writes: immutable, so no journal or log of it is looked at.
    // One thread reads it at a time (only Stop's interrupt comes from another, which SQLite allows),
    // so the connection takes no mutex on each call: a million rows make many calls.
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded() + "?immutable=1";
    m_openCode =
        sqlite3_open_v2(uri.constData(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (m_openCode != SQLITE_OK) {
        // m_db is left null only when SQLite could not allocate a connection. Otherwise it holds
        // the message, and the destructor closes it even after a failed open.
        m_openError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
        return;
    }
    // Nothing the file defines may run: no trigger, no view, no function its schema names.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    // A value longer than the limit makes a step fail with SQLITE_TOOBIG, which readRows reports
    // as tooLarge.
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxBackupValueBytes);
    sqlite3_exec(m_db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
}

SqliteBackupRows::~SqliteBackupRows()
{
    // The interrupt watches m_db, so it is dropped before the connection closes.
    m_interrupt.reset();
    sqlite3_close_v2(m_db);
}

void SqliteBackupRows::setStopRequested(std::function<bool()> stopRequested)
{
    // The old watcher goes before the new one is made. An empty function leaves no interrupt, and
    // the tree scans get that empty function.
    m_interrupt.reset();
    m_stopRequested = std::move(stopRequested);
    if (m_stopRequested)
        m_interrupt = std::make_unique<SqliteInterruptOnStop>(m_db, m_stopRequested);
}

// Walks the tree rooted at page 1 (the schema table) and adds up its rows' payloads. Each payload
// is capped at the limit + 1 before it is added, so one huge value cannot overflow the sum. The
// first time the sum passes the limit, the callback returns false and the scan ends with Ended.
bool SqliteBackupRows::schemaWithinBound(RestoreRefusal *refusal)
{
    qint64 bytes = 0;
    SqliteTreeDamage damage;
    switch (ScanSqliteTableTree(
        m_file, 1,
        [&bytes](quint64 payload) {
            bytes += qint64(std::min<quint64>(payload, kMaxBackupSchemaBytes + 1));
            return bytes <= kMaxBackupSchemaBytes;
        },
        m_stopRequested, &damage)) {
    case SqliteTreeScan::Done:
    // A file that is not SQLite passes here; opening or preparing later fails and unreadable
    // reports what SQLite says.
    case SqliteTreeScan::NotSqlite: return true; // SQLite says what the file is
    // A stop leaves an empty refusal, so the caller can tell it from a real refusal.
    case SqliteTreeScan::Stopped: *refusal = {}; return false;
    case SqliteTreeScan::Damaged:
        return damaged(refusal, SqliteSchemaTableWord(), QStringLiteral("the schema table"), damage);
    case SqliteTreeScan::Ended: break;
    }
    *refusal = {refusedText("RestoreSchemaTooLarge",
                            "备份的数据库结构超过 %s 字节（本软件的不到 100 KB），未恢复任何内容。",
                            {QString::number(kMaxBackupSchemaBytes)}),
                QStringLiteral("the schema table holds more than %1 bytes").arg(kMaxBackupSchemaBytes)};
    return false;
}

bool SqliteBackupRows::rowsWithinBound(const BackupTable &table, RestoreRefusal *refusal)
{
    // Finds the table's root page by the spelling tables() stored. A missing row is reported
    // through unreadable with whatever sqlite3_errmsg holds.
    Statement root(m_db, QStringLiteral("SELECT rootpage FROM main.sqlite_schema WHERE type = 'table' AND name = ?1"));
    const QByteArray name = m_spelled[table.name].toUtf8();
    if (!root.get()
        || sqlite3_bind_text(root.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) != SQLITE_OK
        || sqlite3_step(root.get()) != SQLITE_ROW)
        return unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
    SqliteTreeDamage damage;
    switch (ScanSqliteTableTree(
        m_file, quint32(sqlite3_column_int64(root.get(), 0)),
        [](quint64 payload) { return payload <= quint64(kMaxBackupRowBytes); }, m_stopRequested, &damage)) {
    case SqliteTreeScan::Done:
    case SqliteTreeScan::NotSqlite: return true;
    case SqliteTreeScan::Stopped: *refusal = {}; return false;
    case SqliteTreeScan::Damaged:
        return damaged(refusal, refusedText("RestoreTableWord", "表 %s", {table.name}), table.name, damage);
    case SqliteTreeScan::Ended: break;
    }
    return tooLarge(table, refusal);
}

bool SqliteBackupRows::unreadable(RestoreRefusal *refusal, const QString &detail) const
{
    // SQLite's result code says it in the chosen language; its own words follow.
    const int code = m_openError.isEmpty() ? sqlite3_extended_errcode(m_db) : m_openCode;
    const DatabaseFailure failure = sqliteFailure(code, detail);
    // What goes wrong reading the backup's own copy lies in that file, unless the disk failed.
    RestoreFault fault = failure.fault;
    // "& 0xff" reduces an extended code to its primary one, e.g. SQLITE_IOERR_READ (266) gives
    // SQLITE_IOERR (10). Only I/O and can't-open failures stay Server faults; other server-side
    // codes are blamed on the file.
    if (fault == RestoreFault::Server && (code & 0xff) != SQLITE_IOERR && (code & 0xff) != SQLITE_CANTOPEN)
        fault = RestoreFault::File;
    // No SQLite database at all is no backup of ours.
    if ((code & 0xff) == SQLITE_NOTADB)
        fault = RestoreFault::NotOurs;
    *refusal = {refusedText("RestoreUnreadable", "备份无法读取：%s，未恢复任何内容。", {failure.shown}), detail, fault};
    return false;
}

bool SqliteBackupRows::damaged(RestoreRefusal *refusal, const QString &where, const QString &whereLogged,
                               const SqliteTreeDamage &damage) const
{
    // Our own reading of the file found it damaged before SQLite met the page.
    const QString shown = SqliteTreeDamageText(where, damage);
    *refusal = {refusedText("RestoreUnreadable", "备份无法读取：%s，未恢复任何内容。", {shown}),
                whereLogged + QStringLiteral(": ") + damage.describe(), RestoreFault::File};
    return false;
}

bool SqliteBackupRows::tooLarge(const BackupTable &table, RestoreRefusal *refusal) const
{
    *refusal = {refusedText("RestoreValueTooLarge", "备份中 %s 表的一行超过 %s 字节，未恢复任何内容。",
                            {table.name, QString::number(kMaxBackupRowBytes)}),
                QStringLiteral("%1: a row over the size limit").arg(table.name)};
    return false;
}

std::optional<std::vector<BackupTable>> SqliteBackupRows::tables(const QStringList &ourTables, RestoreRefusal *refusal)
{
    // An open failure is reported here, at the first call, rather than from the constructor.
    if (!m_openError.isEmpty()) {
        unreadable(refusal, m_openError);
        return std::nullopt;
    }
    // Before any statement: each one first parses the whole schema.
    if (!schemaWithinBound(refusal))
        return std::nullopt;
    // The catalog as SQLite has parsed it, not the schema's text.
    Statement list(m_db, QStringLiteral("SELECT name, type, wr FROM pragma_table_list WHERE schema = 'main'"));
    if (!list.get()) {
        unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return std::nullopt;
    }
    std::vector<BackupTable> found;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        const QString spelled = list.text(0);
        const QString name = spelled.toLower();
        // Skips SQLite's internal tables and every table not in ourTables. Names are compared in
        // lower case, so ourTables must hold lower-case names.
        if (name.startsWith(QLatin1String("sqlite_")) || !ourTables.contains(name))
            continue;
        // Any of our tables that is not a plain rowid table refuses the whole backup: a view, a
        // virtual table, or one where wr is nonzero (WITHOUT ROWID).
        if (list.text(1) != QLatin1String("table") || sqlite3_column_int(list.get(), 2) != 0) {
            *refusal = {refusedText("RestoreTableKind",
                                    "备份中的 %s 不是普通的表（视图、虚拟表或 WITHOUT ROWID 表），未恢复任何内容。",
                                    {spelled}),
                        QStringLiteral("%1 is a %2 (without rowid: %3)")
                            .arg(spelled, list.text(1))
                            .arg(sqlite3_column_int(list.get(), 2))};
            return std::nullopt;
        }
        // Maps the lower-case name to the spelling stored in the file, which later SQL must use.
        m_spelled[name] = spelled;
        found.push_back({name, {}});
    }
    if (rc != SQLITE_DONE) {
        unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return std::nullopt;
    }
    for (BackupTable &table : found) {
        // The name is passed as an SQL string with its quotes doubled, e.g. O'Hare becomes
        // 'O''Hare'. table_xinfo also lists hidden columns, so they can be refused.
        Statement columns(m_db,
                          QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(%1)")
                              .arg(QLatin1Char('\'')
                                   + QString(m_spelled[table.name]).replace(QLatin1Char('\''), QLatin1String("''"))
                                   + QLatin1Char('\'')));
        if (!columns.get()) {
            unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
            return std::nullopt;
        }
        while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
            // Any nonzero hidden value refuses the backup: rows are read by column name, and such
            // a column holds no value of its own to restore.
            if (sqlite3_column_int(columns.get(), 1) != 0) {
                *refusal = {refusedText("RestoreGeneratedColumn", "备份中 %s 表的 %s 列是生成列，未恢复任何内容。",
                                        {m_spelled[table.name], columns.text(0)}),
                            QStringLiteral("%1.%2 is generated").arg(table.name, columns.text(0))};
                return std::nullopt;
            }
            // Columns are stored in lower case, like table names.
            table.columns << columns.text(0).toLower();
        }
        if (rc != SQLITE_DONE) {
            unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
            return std::nullopt;
        }
    }
    return found;
}

bool SqliteBackupRows::readRows(const BackupTable &table, const QStringList &columns, const BackupRowSink &sink,
                                RestoreRefusal *refusal)
{
    // The table's tree is walked first, so no oversized row reaches SQLite's step.
    if (!rowsWithinBound(table, refusal))
        return false;
    QStringList names;
    for (const QString &column : columns)
        names << quotedIdentifier(column);
    Statement rows(m_db,
                   QStringLiteral("SELECT %1 FROM main.%2")
                       .arg(names.join(QLatin1Char(',')), quotedIdentifier(m_spelled[table.name])));
    if (!rows.get())
        return unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
    // One row buffer is reused for every row, so the sink must copy whatever it keeps.
    BackupRow row(size_t(columns.size()));
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        // Checked before any value is converted, using the sizes SQLite reports.
        if (rowBytes(rows.get(), int(columns.size())) > kMaxBackupRowBytes)
            return tooLarge(table, refusal);
        for (int i = 0; i < int(columns.size()); ++i)
            row[size_t(i)] = valueOf(rows.get(), i);
        if (!sink(row))
            return false;
    }
    // A value over the connection's length limit shows up here as SQLITE_TOOBIG.
    if (rc == SQLITE_TOOBIG)
        return tooLarge(table, refusal);
    if (rc != SQLITE_DONE)
        return unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
    return true;
}

std::optional<std::map<QString, qint64>> SqliteBackupRows::counters(RestoreRefusal *refusal)
{
    std::map<QString, qint64> counters;
    // The counters are a table of SQLite's own: read only when it is one.
    Statement kind(m_db,
                   QStringLiteral("SELECT 1 FROM pragma_table_list WHERE schema = 'main' "
                                  "AND name = 'sqlite_sequence' AND type = 'table'"));
    // With no sqlite_sequence table, or when the check cannot run, the result is an empty map and
    // no refusal.
    if (!kind.get() || sqlite3_step(kind.get()) != SQLITE_ROW)
        return counters;
    Statement rows(m_db, QStringLiteral("SELECT name, seq FROM main.sqlite_sequence"));
    if (!rows.get()) {
        unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return std::nullopt;
    }
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const QString name = rows.text(0).toLower();
        // Only counters of tables that tables() accepted are kept.
        if (!m_spelled.count(name))
            continue;
        // A counter that is not an integer refuses the whole backup.
        if (sqlite3_column_type(rows.get(), 1) != SQLITE_INTEGER) {
            *refusal = {
                refusedText("RestoreCounterRefused", "备份中 %s 表的编号计数不是数字，未恢复任何内容。", {name}),
                QStringLiteral("the counter of %1 is not a number").arg(name)};
            return std::nullopt;
        }
        const qint64 seq = sqlite3_column_int64(rows.get(), 1);
        // If a name appears more than once (the same table in other letter case, or a repeated
        // row), the largest value is kept: counters of 5 and 9 give 9.
        if (!counters.count(name) || counters[name] < seq)
            counters[name] = seq;
    }
    if (rc != SQLITE_DONE) {
        unreadable(refusal, QString::fromUtf8(sqlite3_errmsg(m_db)));
        return std::nullopt;
    }
    return counters;
}

} // namespace core
