/*
 * Replaces the contents of the live database with a backup's rows. Copier::run checks the backup
 * against our creation script, drops the live schema and rebuilds it (from the oldest schema
 * script for an old backup), and copies each table through value checks into a row writer. It then
 * upgrades the schema, adds later indexes and sets the id counters, in that order. Every failure
 * lands in the Copier's result as a refusal with shown text, logged text and fault kind. The hooks
 * let the caller stop the work, hear each table start, bound the size and supply its own writer.
 * CheckBackupRows makes only the backup checks.
 */
#include "core/database/RestoreCopy.h"

#include "core/database/DatabaseFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/database/DriverHandle.h"
#include "core/database/RestoreIdLimit.h"
#include "core/database/RestoreSizeBound.h"
#include "core/database/RestoreValues.h"
#include "core/database/SchemaCheck.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/SqlScript.h"
#include "core/database/SqliteRowWriter.h"
#include "core/database/StatementStopWatch.h"
#include "core/database/TrustedScript.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <map>
#include <sqlite3.h>

namespace core {

namespace {

QString refusedText(const char *key, const char *fallback, std::initializer_list<LangArg> args);

// The statements of one of our scripts in sql/, read only where no other user may change the
// folder or the script (TrustedScript); else empty and the refusal says which, with the mend.
QStringList scriptStatements(const QString &path, RestoreRefusal *refusal)
{
    TrustFaults faults;
    const std::optional<QByteArray> text = readTrustedScript(path, &faults);
    if (!text) {
        // The box's headline says the scripts cannot be used; nothing failed in the database.
        *refusal = {trustFaultLines(faults), faults.technical(), RestoreFault::Scripts};
        return {};
    }
    return splitSqlScript(QString::fromUtf8(*text));
}

// The tables our creation script makes, in lower case.
QStringList tablesOfScript(const QStringList &statements)
{
    // The captured name is the run of word characters after CREATE TABLE, in lower case.
    static const QRegularExpression createTable(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString &statement : statements)
        if (const QRegularExpressionMatch m = createTable.match(statement); m.hasMatch())
            tables << m.captured(1).toLower();
    return tables;
}

// Runs the statements in order; the first failure names its statement and the server's words.
bool execAll(QSqlDatabase &db, const QStringList &statements, QString *error)
{
    const ScriptRunResult run = runSqlStatements(db, statements, false);
    if (!run.ok)
        *error = run.failedStatement + QStringLiteral(" -- ") + run.error;
    return run.ok;
}

// Returns the first column of every row. On failure it sets error and returns an empty list.
QStringList namesOf(QSqlDatabase &db, const QString &sql, QString *error)
{
    QStringList names;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return {};
    }
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Every table, view and sequence of the live database goes; their indexes and triggers with them.
bool dropLiveSchema(QSqlDatabase &db, QString *error)
{
    QStringList drops;
    if (Dialect::of(db).isSqlite()) {
        // The underscore is escaped because it is a LIKE wildcard, so only names really starting
        // with sqlite_ (the engine's own tables) are left out.
        const QString notInternal = QStringLiteral(" AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        // Views go before tables, because SQLite has no CASCADE.
        for (const QString &view :
             namesOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view'") + notInternal, error))
            drops << QStringLiteral("DROP VIEW IF EXISTS ") + quotedIdentifier(view);
        for (const QString &table :
             namesOf(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'") + notInternal, error))
            drops << QStringLiteral("DROP TABLE IF EXISTS ") + quotedIdentifier(table);
    } else {
        for (const QString &view : namesOf(
                 db, QStringLiteral("SELECT table_name FROM information_schema.views WHERE table_schema = 'public'"),
                 error))
            drops << QStringLiteral("DROP VIEW IF EXISTS public.%1 CASCADE").arg(quotedIdentifier(view));
        for (const QString &table :
             namesOf(db,
                     QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                                    "AND table_type = 'BASE TABLE'"),
                     error))
            drops << QStringLiteral("DROP TABLE IF EXISTS public.%1 CASCADE").arg(quotedIdentifier(table));
        // Sequences come last; the table drops already removed those tied to a dropped column, and
        // IF EXISTS lets the rest go.
        for (const QString &sequence : namesOf(db,
                                               QStringLiteral("SELECT sequence_name FROM information_schema.sequences "
                                                              "WHERE sequence_schema = 'public'"),
                                               error))
            drops << QStringLiteral("DROP SEQUENCE IF EXISTS public.%1 CASCADE").arg(quotedIdentifier(sequence));
    }
    // namesOf never clears error, so a failed listing keeps it set even after later listings
    // succeed, and nothing is dropped. This needs error to be empty on entry.
    return error->isEmpty() && execAll(db, drops, error);
}

// Our tables in the live database by lower-case name, as spelled there.
std::map<QString, QString> liveTables(QSqlDatabase &db, QString *error)
{
    const QString sql = Dialect::of(db).isSqlite()
        ? QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")
        : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = 'public' "
                         "AND table_type = 'BASE TABLE'");
    std::map<QString, QString> tables;
    for (const QString &name : namesOf(db, sql, error))
        tables[name.toLower()] = name;
    return tables;
}

// Rows go into SQLite by the program's own batches, unless the caller brings a writer (PostgreSQL's COPY).
std::unique_ptr<TableWriter> sqliteWriter(QSqlDatabase &live, const QString &table, const QStringList &columns,
                                          QString *error)
{
    // The handle is null for a connection that is not SQLite.
    sqlite3 *handle = sqliteHandleOf(live);
    if (!handle) {
        *error = QStringLiteral("no writer for a database that is not SQLite");
        return nullptr;
    }
    return makeSqliteRowWriter(handle, table, columns, error);
}

QString refusedText(const char *key, const char *fallback, std::initializer_list<LangArg> args)
{
    return FormatLangText(GetLangText("Resource", key, fallback), args);
}

// Our tables the backup holds; refused when it lacks one that every database of ours has.
std::optional<std::vector<BackupTable>> heldTables(BackupRows &backup, const QStringList &creation,
                                                   RestoreRefusal *refusal)
{
    std::optional<std::vector<BackupTable>> tables = backup.tables(tablesOfScript(creation), refusal);
    if (!tables)
        return std::nullopt;
    // The first of our required tables that the backup lacks refuses the restore.
    for (const QString &needed : ourTableNames()) {
        const QString name = needed.toLower();
        if (std::none_of(tables->begin(), tables->end(), [&](const BackupTable &t) { return t.name == name; })) {
            *refusal = {refusedText("RestoreSchemaMissing", "备份缺少本软件数据库中的%s，未恢复任何内容。",
                                    {refusedText("RestoreTableWord", "表 %s", {name})}),
                        QStringLiteral("the backup lacks the table %1").arg(name), RestoreFault::NotOurs};
            return std::nullopt;
        }
    }
    return tables;
}

// Holds references to the caller's connection, backup and hooks, so it must not outlive
// CopyBackupIntoLive. result collects the row count, the stop flag and the refusal.
struct Copier {
    QSqlDatabase &live;
    BackupRows &backup;
    const RestoreCopyHooks &hooks;
    RestoreCopyResult result;

    bool stopRequested() const { return hooks.stopRequested && hooks.stopRequested(); }

    // Returns false so that callers can write "return failed(...)".
    bool failed(const QString &shown, const QString &logged, RestoreFault fault = RestoreFault::File)
    {
        result.refusal = {shown, logged, fault};
        return false;
    }
    // The live database failed: what it reported, in the chosen language; `fault` when it tells
    // nothing more (a key the rows break fails when it is made).
    bool broken(const QString &logged, RestoreFault fault = RestoreFault::Server)
    {
        const DatabaseFailure failure = failureOf(live, logged, fault);
        return failed(refusedText("RestoreCopyFailed", "备份无法写入数据库：%s，未恢复任何内容。", {failure.shown}),
                      logged, failure.fault);
    }

    // A checked row the live database would not take.
    bool rowRefused(const BackupTable &table, qint64 rowNumber, const QString &writeError)
    {
        const DatabaseFailure failure = failureOf(live, writeError, RestoreFault::File);
        return failed(refusedText("RestoreRowRefused",
                                  "备份中 %s 表第 %s 行无法写入本软件的数据库：%s，未恢复任何内容。",
                                  {table.name, QString::number(rowNumber), failure.shown}),
                      QStringLiteral("%1 row %2: %3").arg(table.name).arg(rowNumber).arg(writeError), failure.fault);
    }

    // In order: the live columns, trimmed to those the backup holds, an emptied table, the size
    // bound, a writer, then every row checked and written, and the writer finished.
    bool copyTable(const BackupTable &table, const QString &liveName)
    {
        if (hooks.tableStarted)
            hooks.tableStarted(liveName);
        QString error;
        std::vector<RestoreColumn> columns = restoreColumnsOf(live, liveName, &error);
        // An empty column list is taken as a failed lookup.
        if (columns.empty())
            return broken(error);
        // Only our columns that the backup holds; the others keep their defaults.
        std::erase_if(columns, [&](const RestoreColumn &c) { return !table.columns.contains(c.name); });
        QStringList names;
        for (const RestoreColumn &c : columns)
            names << c.name;
        // Runs before the empty-column return, so a table whose backup holds none of its columns
        // still ends up empty.
        if (!execAll(live, {QStringLiteral("DELETE FROM ") + quotedIdentifier(liveName)}, &error))
            return broken(error);
        if (columns.empty())
            return true;
        if (hooks.sizeBound)
            hooks.sizeBound->startTable(live, liveName, columns);
        const std::unique_ptr<TableWriter> writer =
            (hooks.writer ? hooks.writer : sqliteWriter)(live, liveName, names, &error);
        if (!writer)
            return broken(error);

        qint64 rowNumber = 0;
        BackupRow typed(columns.size());
        const bool copyText = writer->takesCopyText();
        bool stopped = false;
        const bool read = backup.readRows(
            table, names,
            [&](const BackupRow &row) {
                ++rowNumber;
                // The stop hook is asked only on rows 1024, 2048 and so on. stopped tells a stop
                // apart from a refusal, since both end the reading with false.
                if (rowNumber % 1024 == 0 && stopRequested()) {
                    stopped = true;
                    return false;
                }
                for (size_t i = 0; i < columns.size(); ++i) {
                    const ValueProblem problem =
                        checkRestoreValue(columns[i], i < row.size() ? row[i] : QVariant(), &typed[i]);
                    if (problem != ValueProblem::None) {
                        failed(refusedText("RestoreValueRefused", "备份中 %s 表第 %s 行的 %s 列%s，未恢复任何内容。",
                                           {table.name, QString::number(rowNumber), columns[i].name,
                                            valueProblemText(problem, columns[i])}),
                               QStringLiteral("%1 row %2 column %3: value does not fit")
                                   .arg(table.name)
                                   .arg(rowNumber)
                                   .arg(columns[i].name));
                        return false;
                    }
                }
                if (hooks.sizeBound && !hooks.sizeBound->addRow(typed, &result.refusal))
                    return false;
                QString writeError;
                // A writer that takes COPY text gets the backup's own line for this row; an empty
                // line falls back to writing the typed values.
                const QByteArrayView line = copyText ? backup.copyTextLine() : QByteArrayView();
                if (!(line.isEmpty() ? writer->write(typed, &writeError) : writer->writeCopyText(line, &writeError)))
                    return rowRefused(table, writer->failedRow() ? writer->failedRow() : rowNumber, writeError);
                ++result.rows;
                return true;
            },
            &result.refusal);
        if (stopped) {
            result.stopped = true;
            return false;
        }
        if (!read)
            return false;
        // Finishing can still fail on a row. Without a row number, File is the fault used when the
        // failure tells nothing more.
        if (!writer->finish(&error))
            return writer->failedRow() ? rowRefused(table, writer->failedRow(), error)
                                       : broken(error, RestoreFault::File);
        return true;
    }

    // Each counter of generated ids: the larger of the highest id and the backup's own.
    bool setCounters(const std::map<QString, qint64> &theirs)
    {
        QString error;
        const bool sqlite = Dialect::of(live).isSqlite();
        QSqlQuery q(live);
        // In SQLite: the pk column of each table whose SQL mentions AUTOINCREMENT. In PostgreSQL:
        // identity columns or columns defaulting to nextval.
        const QString listing = sqlite
            ? QStringLiteral("SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                             "WHERE m.type = 'table' AND m.sql LIKE '%AUTOINCREMENT%' AND c.pk = 1")
            : QStringLiteral(
                "SELECT table_name, column_name FROM information_schema.columns "
                "WHERE table_schema = 'public' AND (is_identity = 'YES' OR column_default LIKE 'nextval(%')");
        if (!q.exec(listing))
            return broken(q.lastError().text());
        std::vector<std::pair<QString, QString>> idColumns;
        while (q.next())
            idColumns.emplace_back(q.value(0).toString(), q.value(1).toString());
        // Frees the listing before the queries in the loop run on the same connection.
        q.finish();
        for (const auto &[table, column] : idColumns) {
            if (stopRequested())
                return false;
            QSqlQuery highest(live);
            if (!highest.exec(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                  .arg(quotedIdentifier(column), quotedIdentifier(table)))
                || !highest.next())
                return broken(highest.lastError().text());
            qint64 counter = highest.value(0).toLongLong();
            // The backup's counters are keyed by lower-case table name. Example: a live maximum of
            // 120 and a backup counter of 150 give 150, so the next id is 151.
            if (const auto it = theirs.find(table.toLower()); it != theirs.end())
                counter = std::max(counter, it->second);
            if (const std::optional<RestoreRefusal> refusal = idLimitRefusal(table, counter)) {
                result.refusal = *refusal;
                return false;
            }
            QSqlQuery set(live);
            if (sqlite) {
                // The old row is removed first. With a counter of 0 no row is written back, so ids
                // start again from 1.
                set.prepare(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :t"));
                set.bindValue(QStringLiteral(":t"), table);
                if (!set.exec())
                    return broken(set.lastError().text());
                if (counter <= 0)
                    continue;
                set.prepare(QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES(:t, :c)"));
            } else {
                // setval(seq, c, true) makes the next value c + 1. For an empty table, setval(seq,
                // 1, false) makes the next value 1.
                set.prepare(counter > 0 ? QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :col), :c, true)")
                                        : QStringLiteral("SELECT setval(pg_get_serial_sequence(:t, :col), 1, false)"));
                set.bindValue(QStringLiteral(":col"), column);
            }
            // PostgreSQL gets a schema-qualified, quoted name, so a mixed-case table is found as
            // spelled.
            set.bindValue(QStringLiteral(":t"), sqlite ? table : QStringLiteral("public.") + quotedIdentifier(table));
            if (counter > 0)
                set.bindValue(QStringLiteral(":c"), qlonglong(counter));
            if (!set.exec())
                return broken(set.lastError().text());
        }
        return true;
    }

    bool run()
    {
        const bool sqlite = Dialect::of(live).isSqlite();
        QString error;
        const QStringList creation = scriptStatements(creationScriptPath(sqlite), &result.refusal);
        // An empty list means scriptStatements has already filled the refusal.
        if (creation.isEmpty())
            return false;
        const std::optional<std::vector<BackupTable>> tables = heldTables(backup, creation, &result.refusal);
        if (!tables)
            return false;
        std::map<QString, const BackupTable *> held;
        for (const BackupTable &table : *tables)
            held[table.name] = &table;
        // All backup checks finish here, before anything is dropped, so a refused backup leaves
        // the live database as it was.
        const std::optional<std::map<QString, qint64>> counters = backup.counters(&result.refusal);
        if (!counters)
            return false;

        // A backup older than the version column is made in the oldest schema and brought up to
        // date after its rows are in, as a start would.
        const auto basePara = held.find(QStringLiteral("basepara"));
        // The backup counts as oldest when it has no basepara table, or when that table lacks the
        // databasever column.
        const bool oldest =
            basePara == held.end() || !basePara->second->columns.contains(QStringLiteral("databasever"));
        const QStringList schema =
            oldest ? scriptStatements(oldestSchemaScriptPath(sqlite), &result.refusal) : creation;
        if (schema.isEmpty())
            return false;
        // The same error text serves both steps, and the first failure stops the second.
        if (!dropLiveSchema(live, &error) || !execAll(live, schema, &error))
            return broken(error);
        if (hooks.sizeBound)
            hooks.sizeBound->start(live);

        const std::map<QString, QString> ours = liveTables(live, &error);
        if (!error.isEmpty())
            return broken(error);
        // Tables are copied in the backup's order. The first failure or stop ends the whole run.
        for (const BackupTable &table : *tables) {
            const auto spelled = ours.find(table.name);
            if (spelled == ours.end())
                continue; // a table of a later schema than the backup's
            if (!copyTable(table, spelled->second))
                return false;
        }
        if (stopRequested())
            return false;

        // Brings the schema just made, oldest or current, up to date after the rows are in.
        UpgradeDatabase(live, UpgradeTransaction::Caller);
        // Indexes a later version added, as the upgrade scripts added them to the database.
        static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(?!IF\\s)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        for (const QString &statement : creation) {
            if (stopRequested())
                return false;
            if (const QRegularExpressionMatch m = createIndex.match(statement); m.hasMatch())
                execBehindSavepoint(live,
                                    m.captured(0) + QStringLiteral("IF NOT EXISTS ") + statement.mid(m.capturedEnd(0)));
        }
        // Counters come last, after every row and the upgrade are in.
        return setCounters(*counters);
    }
};

} // namespace

bool CheckBackupRows(BackupRows &backup, bool sqlite, RestoreRefusal *refusal)
{
    // Runs the same backup checks as Copier::run, up to the counters, without touching the live
    // database.
    const QStringList creation = scriptStatements(creationScriptPath(sqlite), refusal);
    if (creation.isEmpty())
        return false;
    return heldTables(backup, creation, refusal) && backup.counters(refusal);
}

RestoreCopyResult CopyBackupIntoLive(QSqlDatabase &live, BackupRows &backup, const RestoreCopyHooks &hooks)
{
    // The result starts empty and is filled by run.
    Copier copier{live, backup, hooks, {}};
    {
        // The watch gets the stop hook and lives only while run() does.
        const StatementStopWatch watch(live, hooks.stopRequested);
        copier.result.ok = copier.run();
    }
    // Stop ends the statement under way, which then fails: that is no refusal.
    if (!copier.result.ok && copier.stopRequested())
        copier.result.stopped = true;
    // A stop clears any refusal, so the caller sees only that the restore was stopped.
    if (copier.result.stopped)
        copier.result.refusal = {};
    return copier.result;
}

} // namespace core
