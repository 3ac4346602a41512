#include "core/database/PgRestoreCopy.h"

#include "core/database/DbConnection.h"
#include "core/database/PgCopyWriter.h"
#include "core/database/PgSessions.h"
#include "core/database/RestoreCopy.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace core {

namespace {

// How long the restore waits for another workstation's transaction to let go of a table.
const char *const kLockWait = "SET LOCAL lock_timeout = '60s'";
const char *const kIndexSortMemory = "SET LOCAL maintenance_work_mem = '256MB'";

QString quotedIdentifier(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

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

} // namespace

bool refuseOtherSessions(QSqlDatabase &db, std::optional<RestoreRefusal> *refusal, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'"))) {
        *error = q.lastError().text();
        return false;
    }
    QStringList tables;
    while (q.next())
        tables << QStringLiteral("public.") + quotedIdentifier(q.value(0).toString());
    q.finish();
    bool locked = true;
    if (!tables.isEmpty()) {
        q.exec(QString::fromLatin1(kLockWait));
        locked = q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(tables.join(QLatin1String(", "))));
        if (!locked)
            *error = q.lastError().text();
    }
    // A lock not had in time: the transaction is spoilt, but who holds the tables can still be told.
    if (!locked)
        db.rollback();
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
        return result;
    }
    QSqlDatabase db = live.database();
    if (!db.transaction()) {
        result.error = db.lastError().text();
        return result;
    }
    if (!refuseOtherSessions(db, &result.refusal, &result.error) || result.refusal) {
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
    const bool stopped = copied.stopped || (stopRequested && stopRequested());
    if (copied.ok && !stopped && db.commit()) {
        result.ok = true;
        return result;
    }
    const QString commitError = db.lastError().text();
    db.rollback();
    result.stopped = stopped;
    if (!copied.ok && !stopped) {
        // A reading that Stop ended leaves no refusal: the operator is told it was stopped.
        if (copied.refusal.shown.isEmpty())
            result.error = copied.refusal.logged.isEmpty() ? QStringLiteral("the copy ended") : copied.refusal.logged;
        else
            result.refusal = copied.refusal;
    } else if (copied.ok && !stopped) {
        result.error = commitError;
    }
    return result;
}

} // namespace core
