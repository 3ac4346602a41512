#include "core/database/RestoreDatabase.h"

#include "core/database/BackupFiles.h"
#include "core/database/BackupSource.h"
#include "core/database/DbConnection.h"
#include "core/database/PgBackupRows.h"
#include "core/database/PgRestoreCopy.h"
#include "core/database/RestoreCopy.h"
#include "core/database/SqliteBackupRows.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobContext.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace core {

namespace {

using Done = std::function<void(RestoreOutcome)>;

// What a step on the runner's thread hands back.
struct StepResult {
    BackupSourceCheck source = BackupSourceCheck::Taken; // the chosen file, as the step found it
    bool stopped = false;
    FileStepResult check;
    std::optional<RestoreRefusal> refusal; // the backup refused, with its cause
};

// The progress window for the restore's steps on the runner, with Stop asking the runner to stop.
// Ends with the object.
class RestoreProgress {
public:
    RestoreProgress(JobRunner &runner, const QString &title)
    {
        OperatorUi *ui = operatorUi();
        if (!ui)
            return;
        ui->progressBegin(100);
        ui->progressCaption(title);
        ui->setProgressStopHandler([&runner] { runner.requestStop(); });
        m_percent = QObject::connect(&runner, &JobRunner::progressPercent, &runner, [](int percent) {
            if (OperatorUi *shown = operatorUi())
                shown->progressPosition(percent);
        });
        m_text = QObject::connect(&runner, &JobRunner::progressText, &runner, [](const QString &text) {
            if (OperatorUi *shown = operatorUi()) {
                shown->progressStep(text);
                shown->progressLine(ProgressMemoLine(QString(), text));
            }
        });
    }
    ~RestoreProgress()
    {
        QObject::disconnect(m_percent);
        QObject::disconnect(m_text);
        if (OperatorUi *ui = operatorUi()) {
            ui->setProgressStopHandler(nullptr);
            ui->progressEnd();
        }
    }
    RestoreProgress(const RestoreProgress &) = delete;
    RestoreProgress &operator=(const RestoreProgress &) = delete;

private:
    QMetaObject::Connection m_percent;
    QMetaObject::Connection m_text;
};

// Runs `step` on the runner's thread and hands its result to `next` on this thread.
void offThread(JobRunner &runner, std::function<StepResult(JobContext &)> step,
               const std::function<void(const StepResult &)> &next)
{
    auto result = std::make_shared<StepResult>(); // written on the worker, read once it has ended
    const bool posted =
        runner.post(callJob([result, step = std::move(step)](JobContext &context) { *result = step(context); },
                            [result, next](const JobEnd &end) {
                                if (!end.error.isEmpty())
                                    result->check = {false, end.error, std::nullopt};
                                next(*result);
                            }));
    if (!posted) {
        StepResult busy;
        busy.check.error = QStringLiteral("another copy of the database is being written");
        next(busy);
    }
}

void removeSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

RestoreOutcome refuse(const QString &chosen, const RestoreRefusal &refusal)
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), chosen + QStringLiteral(": ") + refusal.logged);
    ShowInfoBox(MsgCaption1,
                GetLangText("Resource", "RestoreNotBackup", "所选文件不是本软件的数据库备份！") + QLatin1Char('\n')
                    + refusal.shown,
                3);
    return RestoreOutcome::NotABackup;
}

RestoreOutcome refuseSource(const QString &chosen, BackupSourceCheck source)
{
    const bool tooLarge = source == BackupSourceCheck::TooLarge;
    WriteErrLog(QStringLiteral("RestoreDataBase"),
                chosen + (tooLarge ? QStringLiteral(": larger than 4 GiB") : QStringLiteral(": not a regular file")));
    ShowInfoBox(MsgCaption1,
                tooLarge ? GetLangText("Resource", "RestoreTooLarge", "所选文件大于 4 GiB，未恢复任何内容。")
                         : GetLangText("Resource", "RestoreNotRegularFile",
                                       "所选文件不是普通文件（链接、管道、设备或文件夹），未恢复任何内容。"),
                3);
    return RestoreOutcome::NotAFile;
}

RestoreOutcome stopped()
{
    if (OperatorUi *ui = operatorUi())
        ui->progressLine(ProgressMemoLine(QString(), GetLangText("Resource", "CommProcess3", "操作被终止")));
    return RestoreOutcome::Stopped;
}

RestoreOutcome fail(const QString &reason)
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), reason);
    // The cause goes into the box as well: the operator cannot be sent to err.log for it.
    ShowInfoBox(MsgCaption1,
                GetLangText("Resource", "RestoreDBProcess3", "恢复数据库失败！") + QLatin1Char('\n')
                    + FormatLangText(GetLangText("Resource", "RestoreFailedCause", "原因：%s"), {reason}),
                3);
    return RestoreOutcome::Failed;
}

RestoreOutcome restored()
{
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "RestoreDBProcess2", "恢复数据库完成，需要重新启动软件！"), 1);
    return RestoreOutcome::Restored;
}

// A copy into the live database that did not commit: the database is opened again and the
// operator told why.
RestoreOutcome notRestored(const RestoreEnvironment &env, const QString &chosen, const StepResult &copied)
{
    env.reopenDatabase();
    if (copied.stopped)
        return stopped();
    if (copied.refusal)
        return refuse(chosen, *copied.refusal);
    return fail(copied.check.error);
}

// Takes the previous database as "<database>.dat": a compacted copy written beside it first, put
// in place only once the restore has committed.
FileStepResult copyPrevious(const QString &current, const QString &previous)
{
    FileStepResult result = VacuumInto(current, previous);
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
            return step;
        }
    }
    SqliteBackupRows rows(backup);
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
    db.rollback();
    step.stopped = copied.stopped || (copied.ok && context.stopRequested());
    if (!copied.ok && !copied.stopped)
        step.refusal = copied.refusal;
    else if (copied.ok && !step.stopped)
        step.check.error = commitError;
    return step;
}

void restoreSqlite(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env, const Done &done)
{
    const QString chosen =
        env.chooseFile(GetLangText("Resource", "Opendialog1.Filter4", "SQLite 数据库备份 (*.db)|*.db"));
    const QString current = database.sqliteFilePath();
    if (chosen.isEmpty() || sameFile(chosen, current)) {
        done(RestoreOutcome::NotChosen);
        return;
    }

    // The backup is read from a private copy, so the picked file is never changed and what was
    // looked at is what is restored.
    const QString copy = temporarySibling(current);
    const QString previous = temporarySibling(current + QStringLiteral(".dat"));
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    auto progress = std::make_shared<RestoreProgress>(runner, env.title);
    const auto cleanUp = [copy, previous] {
        removeSqliteFile(copy);
        QFile::remove(previous);
    };
    offThread(
        runner,
        [chosen, copy, checking](JobContext &context) {
            StepResult step;
            QString error;
            step.source = CopyBackupSource(chosen, copy, kMaxRestoreFileSize, context, &error);
            if (step.source == BackupSourceCheck::Stopped) {
                step.stopped = true;
            } else if (step.source != BackupSourceCheck::Taken) {
                step.check.error = error;
            } else {
                // A file that is no backup of ours is refused before the database is let go.
                context.progressText(checking);
                SqliteBackupRows rows(copy);
                RestoreRefusal refusal;
                if (!CheckBackupRows(rows, true, &refusal))
                    step.refusal = refusal;
                else
                    step.check.ok = true;
                step.stopped = context.stopRequested();
            }
            return step;
        },
        [&runner, chosen, copy, previous, current, database, env, done, progress,
         cleanUp](const StepResult &step) mutable {
            const auto giveUp = [&](RestoreOutcome outcome) {
                progress.reset();
                cleanUp();
                done(outcome);
            };
            if (step.source == BackupSourceCheck::NotRegular || step.source == BackupSourceCheck::TooLarge)
                return giveUp(refuseSource(chosen, step.source));
            if (step.stopped)
                return giveUp(stopped());
            if (step.refusal)
                return giveUp(refuse(chosen, *step.refusal));
            if (!step.check.ok)
                return giveUp(fail(step.check.error));
            // The program's own writers (terminal server, downloads, real time) end here.
            env.releaseDatabase();
            offThread(
                runner,
                [database, copy, previous, current, roomOf = env.roomOf](JobContext &context) {
                    StepResult step;
                    step.check = copyPrevious(current, previous);
                    if (!step.check.ok)
                        return step;
                    step.check.ok = false;
                    return copyIntoLive(database, copy, roomOf, context);
                },
                [chosen, previous, current, env, done, progress = std::move(progress),
                 cleanUp](const StepResult &copied) mutable {
                    progress.reset();
                    if (copied.check.ok) {
                        QString error;
                        if (!replaceFile(previous, current + QStringLiteral(".dat"), &error))
                            WriteErrLog(QStringLiteral("RestoreDataBase"),
                                        QStringLiteral("the previous database is not kept: ") + error);
                        cleanUp();
                        return done(restored());
                    }
                    cleanUp();
                    done(notRestored(env, chosen, copied));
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
    const QString chosen = env.chooseFile(GetLangText("Resource", "Opendialog1.Filter5", "PostgreSQL 数据库备份 (*.dat)|*.dat"));
    if (chosen.isEmpty()) {
        done(RestoreOutcome::NotChosen);
        return;
    }
    // The archive is read from a copy in a folder of the program's own, so what was looked at is
    // what is restored even when the chosen file changes meanwhile.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        done(fail(QStringLiteral("no temporary folder: ") + folder->errorString()));
        return;
    }
    const QString file = folder->filePath(QStringLiteral("restore.dat"));
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    auto progress = std::make_shared<RestoreProgress>(runner, env.title);
    // One reader for both steps: what the check found of the archive is not read again.
    auto rows = std::make_shared<PgBackupRows>(file, nullptr);
    offThread(
        runner,
        [chosen, file, checking, rows](JobContext &context) {
            StepResult step;
            QString error;
            step.source = CopyBackupSource(chosen, file, kMaxRestoreFileSize, context, &error);
            if (step.source == BackupSourceCheck::Stopped) {
                step.stopped = true;
            } else if (step.source != BackupSourceCheck::Taken) {
                step.check.error = error;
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
        [&runner, database, env, chosen, file, rows, folder, done, progress](const StepResult &step) mutable {
            const auto giveUp = [&](RestoreOutcome outcome) {
                progress.reset();
                folder.reset();
                done(outcome);
            };
            if (step.source == BackupSourceCheck::NotRegular || step.source == BackupSourceCheck::TooLarge)
                return giveUp(refuseSource(chosen, step.source));
            if (step.stopped)
                return giveUp(stopped());
            if (step.refusal && !step.refusal->shown.isEmpty())
                return giveUp(refuse(chosen, *step.refusal));
            if (!step.check.ok)
                return giveUp(fail(step.refusal ? step.refusal->logged : step.check.error));
            // The program's own connections and writers end here; another workstation's refuse it.
            env.releaseDatabase();
            offThread(
                runner,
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
                    step.stopped = copied.stopped;
                    step.refusal = copied.refusal;
                    return step;
                },
                [chosen, env, done, folder, progress = std::move(progress)](const StepResult &copied) mutable {
                    progress.reset();
                    folder.reset();
                    done(copied.check.ok ? restored() : notRestored(env, chosen, copied));
                });
        });
}

} // namespace

void RestoreDatabase(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const std::function<void(RestoreOutcome)> &done)
{
    if (database.isSqlite())
        restoreSqlite(runner, database, env, done);
    else
        restorePostgres(runner, database, env, done);
}

} // namespace core
