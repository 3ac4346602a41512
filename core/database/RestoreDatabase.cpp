#include "core/database/RestoreDatabase.h"

#include "core/database/BackupFiles.h"
#include "core/database/BackupSource.h"
#include "core/database/BackupSourceText.h"
#include "core/database/DatabaseFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRuleText.h"
#include "core/database/LeftoverFiles.h"
#include "core/database/PgBackupRows.h"
#include "core/database/PgRestoreCopy.h"
#include "core/database/RestoreCopy.h"
#include "core/database/SqliteBackupCopy.h"
#include "core/database/SqliteBackupRows.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/ShellLine.h"
#include "core/logs/ErrLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

namespace core {

namespace {

using Done = std::function<void(RestoreOutcome)>;

// What a step on the runner's thread hands back.
struct StepResult {
    BackupSourceCheck source = BackupSourceCheck::Taken; // the chosen file, as the step found it
    bool stopped = false;
    FileStepResult check;
    QString cause;                         // what the database reported of check.error, in the chosen language
    std::optional<RestoreRefusal> refusal; // the backup refused, with its cause
};

// Runs `step` on the runner's thread in the restore's window and hands its result to `next` on
// this thread: the first step opens the window under its caption, a later one (no caption) goes
// on in it.
void runStep(JobProgressWindow &window, const std::optional<QString> &caption,
             std::function<StepResult(JobContext &)> step, const std::function<void(const StepResult &)> &next)
{
    auto result = std::make_shared<StepResult>(); // written on the worker, read once it has ended
    auto job = callJob([result, step = std::move(step)](JobContext &context) { *result = step(context); },
                       [result, next](const JobEnd &end) {
                           if (!end.error.isEmpty())
                               result->check = {false, end.error, {}};
                           next(*result);
                       });
    if (caption ? window.postSteps(*caption, std::move(job)) : window.postNext(std::move(job)))
        return;
    // Another long operation runs (a download, real time, scheduled work, or a backup).
    StepResult busy;
    busy.check.error = QStringLiteral("another long operation runs");
    busy.cause = GetLangText("Resource", "RestoreWhileBusy",
                             "正在进行其他操作（下载、实时监控或定时任务），请结束后再恢复数据库。");
    next(busy);
}

void removeSqliteFile(const QString &file)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

// The box's first line: what is at fault, so that a good backup is never called bad for what lies
// elsewhere.
QString refusalHeadline(RestoreFault fault)
{
    switch (fault) {
    case RestoreFault::NotOurs: break;
    case RestoreFault::File: return GetLangText("Resource", "RestoreCannotRestore", "此备份无法恢复：");
    case RestoreFault::OtherSessions:
        return GetLangText("Resource", "RestoreRefusedSessions", "其他工作站正在使用数据库，未恢复备份！");
    case RestoreFault::Server:
        return GetLangText("Resource", "RestoreRefusedServer", "恢复过程中数据库出错，未恢复备份！");
    case RestoreFault::Scripts:
        return GetLangText("Resource", "RestoreScriptsOpen", "建立数据库所用的脚本无法使用，未恢复任何内容：");
    case RestoreFault::Room:
        return GetLangText("Resource", "RestoreRefusedRoom", "数据库所在磁盘空间不足，未恢复备份！");
    case RestoreFault::Memory: return GetLangText("Resource", "RestoreRefusedMemory", "内存不足，未恢复备份！");
    }
    return GetLangText("Resource", "RestoreNotBackup", "所选文件不是本软件的数据库备份！");
}

// The window's headline and last log line: the one that heads a cause ("This backup cannot be
// restored:") goes on with it, a blank after a Latin headline, as the box's text does.
QString windowHeadline(RestoreFault fault, const QString &headline, const QString &cause)
{
    if ((fault != RestoreFault::File && fault != RestoreFault::Scripts) || headline.isEmpty())
        return headline;
    return headline + (headline.back().unicode() < 0x2E80 ? QStringLiteral(" ") : QString()) + cause;
}

RestoreOutcome refuse(JobProgressWindow &window, const QString &chosen, const RestoreRefusal &refusal)
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), chosen + QStringLiteral(": ") + refusal.logged);
    const QString headline = refusalHeadline(refusal.fault);
    window.showOutcome(windowHeadline(refusal.fault, headline, refusal.shown));
    ShowInfoBox(MsgCaption1, headline + QLatin1Char('\n') + refusal.shown, 3);
    return RestoreOutcome::NotABackup;
}

RestoreOutcome refuseSource(JobProgressWindow &window, const QString &chosen, BackupSourceCheck source)
{
    const bool tooLarge = source == BackupSourceCheck::TooLarge;
    WriteErrLog(QStringLiteral("RestoreDataBase"),
                chosen + (tooLarge ? QStringLiteral(": larger than 4 GiB") : QStringLiteral(": not a regular file")));
    const QString text = tooLarge ? GetLangText("Resource", "RestoreTooLarge", "所选文件大于 4 GiB，未恢复任何内容。")
                                  : GetLangText("Resource", "RestoreNotRegularFile",
                                                "所选文件不是普通文件（链接、管道、设备或文件夹），未恢复任何内容。");
    window.showOutcome(text);
    ShowInfoBox(MsgCaption1, text, 3);
    return RestoreOutcome::NotAFile;
}

RestoreOutcome stopped(JobProgressWindow &window)
{
    window.showOutcome(GetLangText("Resource", "CommProcess3", "操作被终止"));
    return RestoreOutcome::Stopped;
}

// What the box says of a step's failure in the chosen language: the folders of the database that
// failed the folder rule, with a line each, or the step's own cause (empty: the reason as it is).
QString causeOf(const StepResult &step)
{
    if (step.check.folderFaults.isEmpty())
        return step.cause;
    return GetLangText("Resource", "RestoreDatabaseFolderRefused",
                       "未恢复任何内容：数据库所在的以下文件夹可能被其他用户更改，他们可以在数据库旁放入自己的文件。")
        + QLatin1Char('\n') + folderFaultLines(step.check.folderFaults);
}

// `cause`: what the box says of `reason` in the chosen language; empty: the reason as it is.
RestoreOutcome fail(JobProgressWindow &window, const QString &reason, const QString &cause = QString())
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), reason);
    const QString headline = GetLangText("Resource", "RestoreDBProcess3", "恢复数据库失败！");
    window.showOutcome(headline);
    // The cause goes into the box as well: the operator cannot be sent to err.log for it.
    ShowInfoBox(MsgCaption1,
                headline + QLatin1Char('\n')
                    + FormatLangText(GetLangText("Resource", "RestoreFailedCause", "原因：%s"),
                                     {cause.isEmpty() ? reason : cause}),
                3);
    return RestoreOutcome::Failed;
}

RestoreOutcome restored(JobProgressWindow &window)
{
    const QString text = GetLangText("Resource", "RestoreDBProcess2", "恢复数据库完成，需要重新启动软件！");
    window.showOutcome(text, JobProgressWindow::Bar::Full);
    ShowInfoBox(MsgCaption1, text, 1);
    return RestoreOutcome::Restored;
}

// The first step's end when it does not go on: its outcome; nullopt when the backup passed.
std::optional<RestoreOutcome> checked(JobProgressWindow &window, const QString &chosen, const StepResult &step)
{
    if (step.source == BackupSourceCheck::NotRegular || step.source == BackupSourceCheck::TooLarge)
        return refuseSource(window, chosen, step.source);
    if (step.stopped)
        return stopped(window);
    if (step.refusal && !step.refusal->shown.isEmpty())
        return refuse(window, chosen, *step.refusal);
    if (!step.check.ok)
        return fail(window, step.refusal ? step.refusal->logged : step.check.error, causeOf(step));
    return std::nullopt;
}

// What the box says of a private copy of the backup not made in `folder`; empty: the reason as it is.
QString copyCause(BackupSourceCheck source, const QString &chosen, const QString &folder)
{
    if (source != BackupSourceCheck::NoRoom)
        return {};
    return FormatLangText(
        GetLangText("Resource", "RestoreCopyNoRoom",
                    "%s 所在磁盘的空间不足，放不下恢复所需的备份副本（%s MB），未恢复任何内容。"),
        {QDir::toNativeSeparators(folder), QString::number((QFileInfo(chosen).size() + (1 << 20) - 1) >> 20)});
}

// The refusal of a backup that another user could have put or changed: the folders and files at
// fault, then the mend.
RestoreRefusal untrustedRefusal(const RefusedBackup &backup, const TrustFaults &faults)
{
    return {untrustedBackupLines(faults, backup), faults.technical(), RestoreFault::File};
}

// The refusal of a backup whose -wal is not its own: the log and its owner, then the copy that
// leaves it out.
RestoreRefusal logNotOwnRefusal(const RefusedBackup &backup, const QString &error)
{
    const QString said = FormatLangText(GetLangText("Resource", "RestoreLogNotOwn",
                                                    "备份旁的预写日志 %s（所有者 %s）不是备份所有者的普通文件"
                                                    "（而是链接、管道、设备、文件夹、属于另一个用户，"
                                                    "或在任何人都可添加名称的文件夹中另一文件的另一个名称），"
                                                    "其内容可能不是备份所写，未恢复任何内容。"),
                                        {shownPath(backup.path + QStringLiteral("-wal")), backup.logOwner});
    return {said + QLatin1Char('\n') + backupCopyMend(backup), QStringLiteral("its -wal: ") + error,
            RestoreFault::File};
}

// The chosen file is the live database, by whatever name: the same file on the same device.
bool isLiveFile(const QString &chosen, const QString &current)
{
    struct stat a {};
    struct stat b {};
    if (::stat(QFile::encodeName(chosen).constData(), &a) == 0
        && ::stat(QFile::encodeName(current).constData(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return sameFile(chosen, current);
}

// A copy into the live database that did not commit: the database is opened again and the
// operator told why.
RestoreOutcome notRestored(JobProgressWindow &window, const RestoreEnvironment &env, const QString &chosen,
                           const StepResult &copied)
{
    env.reopenDatabase();
    if (copied.stopped)
        return stopped(window);
    if (copied.refusal)
        return refuse(window, chosen, *copied.refusal);
    return fail(window, copied.check.error, causeOf(copied));
}

// Takes the previous database as "<database>.dat": a compacted copy written beside it first, put
// in place only once the restore has committed.
FileStepResult copyPrevious(const QString &current, const QString &previous, JobContext &context)
{
    FileStepResult result = VacuumInto(current, previous, [&context] { return context.stopRequested(); });
    if (result.ok && !syncFile(previous, &result.error))
        result.ok = false;
    return result;
}

// The backup's rows copied into the live database in one transaction that holds the write lock
// throughout, so no other writer comes between and a failure or Stop leaves the data as it was.
StepResult copyIntoLive(const DbConnectionInfo &database, const QString &backup, const RoomProbe &roomOf,
                        JobContext &context)
{
    StepResult step;
    ThreadDatabase live(database);
    if (!live.isOpen()) {
        step.check.error = live.error();
        // DB/ opened to others since the safety copy: the box names the folders.
        if (const ConnectFailure failure = live.result().failure;
            failure == ConnectFailure::FolderOpenToOthers || failure == ConnectFailure::FolderOfAnotherUser)
            step.check.folderFaults = decodeFolderFaults(live.result().files);
        return step;
    }
    QSqlDatabase db = live.database();
    {
        QSqlQuery begin(db);
        begin.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kRestoreCacheKiB));
        // With the program's connections closed the copy's pages are written once, not into the
        // log first and then again at its checkpoint; the next opening makes it WAL again.
        begin.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            step.check.error = begin.lastError().databaseText();
            step.cause = failureOf(db, begin.lastError()).shown;
            return step;
        }
    }
    SqliteBackupRows rows(backup);
    rows.setStopRequested([&context] { return context.stopRequested(); });
    RestoreCopyHooks hooks;
    hooks.stopRequested = [&context] { return context.stopRequested(); };
    hooks.tableStarted = [&context](const QString &table) { context.progressText(table); };
    RestoreSizeBound bound(QFileInfo(backup).size(), roomOf);
    hooks.sizeBound = &bound;
    const RestoreCopyResult copied = CopyBackupIntoLive(db, rows, hooks);
    if (copied.ok && !context.stopRequested() && db.commit()) {
        step.check.ok = true;
        return step;
    }
    const QString commitError = db.lastError().text();
    const QString commitCause = failureOf(db, db.lastError()).shown;
    db.rollback();
    step.stopped = copied.stopped || context.stopRequested();
    if (!copied.ok && !copied.stopped)
        step.refusal = copied.refusal;
    else if (copied.ok && !step.stopped) {
        step.check.error = commitError;
        step.cause = commitCause;
    }
    return step;
}

void restoreSqlite(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env, const Done &done)
{
    const QString chosen =
        env.chooseFile(GetLangText("Resource", "Opendialog1.Filter4", "SQLite 数据库备份 (*.db)|*.db"));
    const QString current = database.sqliteFilePath();
    if (chosen.isEmpty() || isLiveFile(chosen, current)) {
        done(RestoreOutcome::NotChosen);
        return;
    }

    // The backup is read from a private copy, so the picked file is never changed and what was
    // looked at is what is restored.
    const QString copy = temporarySibling(current);
    const QString previous = temporarySibling(current + QStringLiteral(".dat"));
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    auto window = std::make_shared<JobProgressWindow>(runner);
    const auto cleanUp = [copy, previous] {
        removeSqliteFile(copy);
        QFile::remove(previous);
    };
    runStep(
        *window, env.title,
        [chosen, copy, checking](JobContext &context) {
            StepResult step;
            QString error;
            SqliteBackupLog log;
            TrustFaults untrusted;
            RefusedBackup backup{chosen, {}, {}, {}};
            step.source =
                CopySqliteBackup(chosen, copy, kMaxRestoreFileSize, context, &error, &untrusted, &backup.judged, &log);
            backup.log = log.beside;
            backup.logOwner = log.owner;
            const QString logName = QFileInfo(chosen).fileName() + QStringLiteral("-wal");
            if (step.source == BackupSourceCheck::Stopped) {
                step.stopped = true;
            } else if (step.source == BackupSourceCheck::Untrusted) {
                step.check.error = error;
                step.refusal = untrustedRefusal(backup, untrusted);
            } else if (log.state == SqliteBackupLog::State::NotOwn) {
                step.check.error = error;
                step.refusal = logNotOwnRefusal(backup, error);
            } else if (log.state == SqliteBackupLog::State::Damaged) {
                step.check.error = error;
                step.refusal = RestoreRefusal{
                    FormatLangText(GetLangText("Resource", "RestoreLogDamaged",
                                               "备份旁的预写日志 %s 无法读入备份：%s，未恢复任何内容。"),
                                   {logName,
                                    log.damage ? SqliteTreeDamageText(SqliteSchemaTableWord(), *log.damage)
                                               : sqliteFailure(log.code, error).shown}),
                    QStringLiteral("its -wal: ") + error, RestoreFault::File};
            } else if (log.state == SqliteBackupLog::State::FolderRefused) {
                step.check.error = error;
                step.check.folderFaults = log.faults;
            } else if (step.source != BackupSourceCheck::Taken) {
                step.check.error = error;
                step.cause = copyCause(step.source, chosen, QFileInfo(copy).absolutePath());
            } else {
                // A file that is no backup of ours is refused before the database is let go.
                context.progressText(checking);
                SqliteBackupRows rows(copy);
                rows.setStopRequested([&context] { return context.stopRequested(); });
                RestoreRefusal refusal;
                if (!CheckBackupRows(rows, true, &refusal))
                    step.refusal = refusal;
                else
                    step.check.ok = true;
                step.stopped = context.stopRequested();
            }
            return step;
        },
        [chosen, copy, previous, current, database, env, done, window, cleanUp](const StepResult &step) {
            if (const std::optional<RestoreOutcome> outcome = checked(*window, chosen, step)) {
                cleanUp();
                return done(*outcome);
            }
            // The program's own writers (terminal server, downloads, real time) end here.
            env.releaseDatabase();
            runStep(
                *window, std::nullopt,
                [database, copy, previous, current, roomOf = env.roomOf](JobContext &context) {
                    StepResult step;
                    step.check = copyPrevious(current, previous, context);
                    step.stopped = context.stopRequested();
                    if (step.stopped)
                        step.check.ok = false;
                    if (!step.check.ok)
                        return step;
                    step.check.ok = false;
                    return copyIntoLive(database, copy, roomOf, context);
                },
                [chosen, previous, current, env, done, window, cleanUp](const StepResult &copied) {
                    if (copied.check.ok) {
                        QString error;
                        if (!replaceFile(previous, current + QStringLiteral(".dat"), &error))
                            WriteErrLog(QStringLiteral("RestoreDataBase"),
                                        QStringLiteral("the previous database is not kept: ") + error);
                        cleanUp();
                        return done(restored(*window));
                    }
                    cleanUp();
                    done(notRestored(*window, env, chosen, copied));
                });
        });
}

void restorePostgres(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const Done &done)
{
    if (!env.serverIsLocal || !env.serverIsLocal()) {
        ShowInfoBox(MsgCaption1, GetLangText("Message", "Msg233", "此功能要求软件安装在sql服务器"), 3);
        done(RestoreOutcome::NotLocal);
        return;
    }
    const QString chosen =
        env.chooseFile(GetLangText("Resource", "Opendialog1.Filter5", "PostgreSQL 数据库备份 (*.dat)|*.dat"));
    if (chosen.isEmpty()) {
        done(RestoreOutcome::NotChosen);
        return;
    }
    auto window = std::make_shared<JobProgressWindow>(runner);
    // The archive is read from a copy in a folder of the program's own, so what was looked at is
    // what is restored even when the chosen file changes meanwhile.
    auto folder = std::make_shared<QTemporaryDir>(RunTemporaryFolderTemplate());
    if (!folder->isValid()) {
        done(fail(*window, QStringLiteral("no temporary folder: ") + folder->errorString()));
        return;
    }
    const QString file = folder->filePath(QStringLiteral("restore.dat"));
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    // One reader for both steps: what the check found of the archive is not read again.
    auto rows = std::make_shared<PgBackupRows>(file, nullptr);
    runStep(
        *window, env.title,
        [chosen, file, checking, rows](JobContext &context) {
            StepResult step;
            QString error;
            TrustFaults untrusted;
            // An archive has no -wal: its refusal says nothing of one.
            RefusedBackup archive{chosen, {}, BackupLogBeside::None, {}};
            step.source =
                CopyBackupSource(chosen, file, kMaxRestoreFileSize, context, &error, &untrusted, &archive.judged);
            if (step.source == BackupSourceCheck::Stopped) {
                step.stopped = true;
            } else if (step.source == BackupSourceCheck::Untrusted) {
                step.check.error = error;
                step.refusal = untrustedRefusal(archive, untrusted);
            } else if (step.source != BackupSourceCheck::Taken) {
                step.check.error = error;
                step.cause = copyCause(step.source, chosen, QDir::tempPath());
            } else {
                // A file that is no backup of ours is refused before the database is let go.
                context.progressText(checking);
                rows->setStopRequested([&context] { return context.stopRequested(); });
                RestoreRefusal refusal;
                if (!CheckBackupRows(*rows, false, &refusal))
                    step.refusal = refusal;
                else
                    step.check.ok = true;
                rows->setStopRequested(nullptr);
                step.stopped = context.stopRequested();
            }
            return step;
        },
        [database, env, chosen, file, rows, folder, done, window](const StepResult &step) mutable {
            if (const std::optional<RestoreOutcome> outcome = checked(*window, chosen, step)) {
                folder.reset();
                return done(*outcome);
            }
            // The program's own connections and writers end here; another workstation's refuse it.
            env.releaseDatabase();
            runStep(
                *window, std::nullopt,
                [database, rows, file, roomOf = env.roomOf](JobContext &context) {
                    rows->setStopRequested([&context] { return context.stopRequested(); });
                    RestoreSizeBound bound(QFileInfo(file).size(), roomOf);
                    const PgLiveCopy copied = CopyPgArchiveIntoLive(
                        database, *rows, [&context] { return context.stopRequested(); },
                        [&context](const QString &table) { context.progressText(table); }, &bound);
                    rows->setStopRequested(nullptr);
                    StepResult step;
                    step.check.ok = copied.ok;
                    step.check.error = copied.error;
                    step.cause = copied.cause;
                    step.stopped = copied.stopped;
                    step.refusal = copied.refusal;
                    return step;
                },
                [chosen, env, done, folder, window](const StepResult &copied) mutable {
                    folder.reset();
                    done(copied.check.ok ? restored(*window) : notRestored(*window, env, chosen, copied));
                });
        });
}

} // namespace

void RestoreDatabase(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const std::function<void(RestoreOutcome)> &done)
{
    SweepLeftovers(LeftoverFolders(database));
    if (database.isSqlite())
        restoreSqlite(runner, database, env, done);
    else
        restorePostgres(runner, database, env, done);
}

} // namespace core
