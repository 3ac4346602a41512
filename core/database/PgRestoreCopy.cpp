/*
 * Restores an archive into the live PostgreSQL database inside one transaction on a connection of
 * its own. refuseOtherSessions first locks every public table through lockTables. lockTables
 * retries short lock timeouts behind a savepoint so a stop request is heard, and any other session
 * then becomes a refusal. CopyPgArchiveIntoLive opens the connection and the transaction and runs
 * that check. It raises index-sort memory and hands the rows to CopyBackupIntoLive, with
 * makePgCopyTableWriter writing each table. It commits only when the copy succeeded and no stop
 * came; otherwise it rolls back and reports a stop, a refusal or an error.
 */
#include "core/database/PgRestoreCopy.h"

#include "core/database/DatabaseFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/Dialect.h"
#include "core/database/PgCopyWriter.h"
#include "core/database/PgSessions.h"
#include "core/database/RestoreCopy.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

namespace core {

namespace {

// How long the restore waits for another workstation's transaction to let go of a table, in
// short tries so that Stop is heard between them.
constexpr qint64 kLockWaitMs = 60000;
// SET LOCAL lasts only to the transaction's end. At 200 ms a try, the minute allows about 300
// tries.
const char *const kLockTry = "SET LOCAL lock_timeout = '200ms'";
const char *const kLockWait = "SET LOCAL lock_timeout = '60s'"; // for the rest of the transaction
// PostgreSQL's SQLSTATE for lock_not_available, the error a lock timeout raises.
const char *const kLockNotAvailable = "55P03";
const char *const kIndexSortMemory = "SET LOCAL maintenance_work_mem = '256MB'";

// A missing program shows as "-", and the host is added only when known. Entries are joined with
// "; ".
QString sessionsText(const std::vector<PgSession> &sessions)
{
    QStringList items;
    for (const PgSession &s : sessions) {
        const QString program = s.program.isEmpty() ? QStringLiteral("-") : s.program;
        items << (s.host.isEmpty()
                      ? FormatLangText(GetLangText("Resource", "RestoreSession", "用户 %s，程序 %s"),
                                       {s.login, program})
                      : FormatLangText(GetLangText("Resource", "RestoreSessionHost", "用户 %s，程序 %s，主机 %s"),
                                       {s.login, program, s.host}));
    }
    return items.join(QStringLiteral("; "));
}

enum class LockWait { Locked, NotInTime, Stopped, Failed };

// Each try stands behind a savepoint: a lock not had spoils only the savepoint, not the
// transaction.
LockWait lockTables(QSqlDatabase &db, const QStringList &tables, const std::function<bool()> &stop, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QString::fromLatin1(kLockTry))) {
        *error = q.lastError().text();
        return LockWait::Failed;
    }
    // One statement locks all the tables together, so none is held while another is still waited
    // for.
    const QString lock = QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QLatin1String(", ")));
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (stop && stop())
            return LockWait::Stopped;
        if (!q.exec(QStringLiteral("SAVEPOINT restore_lock"))) {
            *error = q.lastError().text();
            return LockWait::Failed;
        }
        if (q.exec(lock)) {
            // After a lock is taken, the savepoint is released and the timeout raised, so later
            // statements wait up to 60 s for locks instead of 200 ms.
            const bool kept =
                q.exec(QStringLiteral("RELEASE SAVEPOINT restore_lock")) && q.exec(QString::fromLatin1(kLockWait));
            if (!kept)
                *error = q.lastError().text();
            return kept ? LockWait::Locked : LockWait::Failed;
        }
        *error = q.lastError().text();
        // Only a lock timeout is tried again. Any other error, or a failed rollback to the
        // savepoint, ends with Failed and the LOCK's message.
        const bool busy = q.lastError().nativeErrorCode() == QLatin1String(kLockNotAvailable);
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT restore_lock"))
            || !q.exec(QStringLiteral("RELEASE SAVEPOINT restore_lock")) || !busy)
            return LockWait::Failed;
        // Tested only after a failed try, so the wait can pass the minute by about one try.
        if (waited.elapsed() >= kLockWaitMs)
            return LockWait::NotInTime;
    }
}

} // namespace

bool refuseOtherSessions(QSqlDatabase &db, const std::function<bool()> &stop, std::optional<RestoreRefusal> *refusal,
                         bool *stopped, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"))) {
        *error = q.lastError().text();
        return false;
    }
    QStringList tables;
    while (q.next())
        tables << QStringLiteral("public.") + quotedIdentifier(q.value(0).toString());
    // Frees the query's result before lockTables runs its statements.
    q.finish();
    bool locked = true;
    // With no tables there is nothing to lock, and locked stays true.
    if (!tables.isEmpty()) {
        const LockWait wait = lockTables(db, tables, stop, error);
        // A stop counts as success with stopped set; the caller rolls back.
        if (wait == LockWait::Stopped) {
            *stopped = true;
            return true;
        }
        locked = wait == LockWait::Locked;
    }
    // A lock not had in time: who holds the tables is told, outside the transaction.
    if (!locked)
        db.rollback();
    // After a failed lock wait and rollback, no other sessions gives false, with error still
    // holding the lock's last message.
    const std::optional<std::vector<PgSession>> others = otherPgSessions(db, error);
    if (!others)
        return false;
    if (others->empty())
        return locked;
    const QString listed = sessionsText(*others);
    *refusal = RestoreRefusal{
        FormatLangText(
            GetLangText("Resource", "RestoreOtherSessions",
                        "另有 %s 个连接正在使用此数据库（%s）。请先关闭其他工作站上的程序，再恢复：未恢复任何内容。"),
            {QString::number(others->size()), listed}),
        QStringLiteral("%1 other sessions on the database: %2").arg(others->size()).arg(listed),
        RestoreFault::OtherSessions};
    // True with refusal set; the caller checks refusal.
    return true;
}

PgLiveCopy CopyPgArchiveIntoLive(const DbConnectionInfo &database, BackupRows &archive,
                                 const std::function<bool()> &stopRequested,
                                 const std::function<void(const QString &table)> &tableStarted,
                                 RestoreSizeBound *sizeBound)
{
    PgLiveCopy result;
    ThreadDatabase live(database);
    if (!live.isOpen()) {
        result.error = live.error();
        result.cause = pgFailure(QString(), result.error, true).shown;
        return result;
    }
    QSqlDatabase db = live.database();
    if (!db.transaction()) {
        result.error = db.lastError().text();
        result.cause = failureOf(db, db.lastError()).shown;
        return result;
    }
    // A stop or a refusal with no error leaves cause empty.
    if (!refuseOtherSessions(db, stopRequested, &result.refusal, &result.stopped, &result.error) || result.refusal
        || result.stopped) {
        if (!result.error.isEmpty())
            result.cause = failureOf(db, result.error, RestoreFault::Server).shown;
        db.rollback();
        return result;
    }
    // The keys and indexes are made again after the rows: sorting them in the server's memory
    // rather than on disk (for this transaction only).
    QSqlQuery(db).exec(QString::fromLatin1(kIndexSortMemory));
    RestoreCopyHooks hooks;
    hooks.writer = makePgCopyTableWriter;
    hooks.stopRequested = stopRequested;
    hooks.tableStarted = tableStarted;
    hooks.sizeBound = sizeBound;
    const RestoreCopyResult copied = CopyBackupIntoLive(db, archive, hooks);
    // Asked again after the copy, so a stop that comes at the last moment still rolls back.
    const bool stopped = copied.stopped || (stopRequested && stopRequested());
    if (copied.ok && !stopped && db.commit()) {
        result.ok = true;
        return result;
    }
    // Read before the rollback, which could replace lastError.
    const QString commitError = db.lastError().text();
    const QString commitCause = failureOf(db, db.lastError()).shown;
    db.rollback();
    result.stopped = stopped;
    // After a stop, neither refusal nor error is set. If the copy succeeded and no stop came, only
    // the commit can have failed.
    if (!copied.ok && !stopped) {
        // A reading that Stop ended leaves no refusal: the operator is told it was stopped.
        if (copied.refusal.shown.isEmpty())
            result.error = copied.refusal.logged.isEmpty() ? QStringLiteral("the copy ended") : copied.refusal.logged;
        else
            result.refusal = copied.refusal;
    } else if (copied.ok && !stopped) {
        result.error = commitError;
        result.cause = commitCause;
    }
    return result;
}

} // namespace core
