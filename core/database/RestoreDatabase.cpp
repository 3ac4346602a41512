#include "core/database/RestoreDatabase.h"

#include "core/database/BackupFiles.h"
#include "core/database/BackupSource.h"
#include "core/database/PgTools.h"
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
    if (!posted)
        next({BackupSourceCheck::Taken,
              false,
              {false, QStringLiteral("another copy of the database is being written"), std::nullopt}});
}

void removeSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

// What the operator is told about a schema of another kind, in the language's words.
QString differenceText(const SchemaDifference &difference)
{
    switch (difference.kind) {
    case SchemaDifference::Kind::Extra:
        return FormatLangText(
            GetLangText("Resource", "RestoreSchemaExtra", "备份中含有本软件的数据库从不包含的 %s，未恢复任何内容。"),
            {difference.object()});
    case SchemaDifference::Kind::Missing:
        return FormatLangText(
            GetLangText("Resource", "RestoreSchemaMissing", "备份缺少本软件数据库中的 %s，未恢复任何内容。"),
            {difference.object()});
    case SchemaDifference::Kind::Changed:
        return FormatLangText(
            GetLangText("Resource", "RestoreSchemaChanged", "备份中的 %s 与本软件数据库中的定义不同，未恢复任何内容。"),
            {difference.object()});
    }
    return {};
}

RestoreOutcome refuse(const QString &chosen, const FileStepResult &check)
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), chosen + QStringLiteral(": ") + check.error);
    QString message = GetLangText("Resource", "RestoreNotBackup", "所选文件不是本软件的数据库备份！");
    if (check.difference)
        message += QLatin1Char('\n') + differenceText(*check.difference);
    ShowInfoBox(MsgCaption1, message, 3);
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
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "RestoreDBProcess3", "恢复数据库失败！"), 3);
    return RestoreOutcome::Failed;
}

RestoreOutcome restored()
{
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "RestoreDBProcess2", "恢复数据库完成，需要重新启动软件！"), 1);
    return RestoreOutcome::Restored;
}

// Puts the checked copy in the database's place, keeping the current file as "<database>.dat".
RestoreOutcome replaceSqliteFile(const QString &copy, const QString &current, const RestoreEnvironment &env)
{
    env.releaseDatabase();
    QString error;
    const QString kept = current + QStringLiteral(".dat");
    const auto undo = [&](const QString &reason) {
        removeSqliteFile(copy);
        env.reopenDatabase();
        return fail(reason);
    };
    // A write-ahead log left behind means a connection still works on the database.
    if (QFileInfo::exists(current + QStringLiteral("-wal")))
        return undo(QStringLiteral("the database %1 is still in use").arg(current));
    QFile::remove(kept);
    if (QFileInfo::exists(current) && !replaceFile(current, kept, &error))
        return undo(error);
    if (!replaceFile(copy, current, &error)) {
        replaceFile(kept, current, &error);
        return undo(error);
    }
    return restored();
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

    // The backup is checked as the copy that will become the database, so the picked file is
    // never changed and what was checked is what is used.
    const QString copy = temporarySibling(current);
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    auto progress = std::make_shared<RestoreProgress>(runner, env.title);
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
                context.progressText(checking);
                step.check = CheckSqliteDatabaseFile(copy);
                QString synced;
                if (step.check.ok && !syncFile(copy, &synced))
                    step.check = {false, synced, std::nullopt};
                step.stopped = context.stopRequested();
            }
            return step;
        },
        [chosen, copy, current, env, done, progress](const StepResult &step) mutable {
            progress.reset();
            const auto giveUp = [&](RestoreOutcome outcome) {
                removeSqliteFile(copy);
                done(outcome);
            };
            if (step.source == BackupSourceCheck::NotRegular || step.source == BackupSourceCheck::TooLarge)
                return giveUp(refuseSource(chosen, step.source));
            if (step.stopped)
                return giveUp(stopped());
            if (!step.check.ok)
                return giveUp(refuse(chosen, step.check));
            done(replaceSqliteFile(copy, current, env));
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
    // The archive is checked and restored as a copy in a folder of the program's own, so what was
    // checked is what is restored even when the chosen file changes meanwhile.
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid()) {
        done(fail(QStringLiteral("no temporary folder: ") + folder->errorString()));
        return;
    }
    const QString file = folder->filePath(QStringLiteral("restore.dat"));
    const QString checking = GetLangText("Resource", "RestoreChecking", "正在检查备份...");
    auto progress = std::make_shared<RestoreProgress>(runner, env.title);
    offThread(
        runner,
        [database, chosen, file, checking](JobContext &context) {
            StepResult step;
            QString error;
            step.source = CopyBackupSource(chosen, file, kMaxRestoreFileSize, context, &error);
            if (step.source == BackupSourceCheck::Stopped) {
                step.stopped = true;
                return step;
            }
            if (step.source != BackupSourceCheck::Taken) {
                step.check.error = error;
                return step;
            }
            context.progressText(checking);
            step.check = CheckPgBackupFile(database, file);
            step.stopped = context.stopRequested();
            return step;
        },
        [&runner, database, env, chosen, file, folder, done, progress](const StepResult &step) mutable {
            if (step.source == BackupSourceCheck::NotRegular || step.source == BackupSourceCheck::TooLarge) {
                progress.reset();
                return done(refuseSource(chosen, step.source));
            }
            if (step.stopped) {
                progress.reset();
                return done(stopped());
            }
            if (!step.check.ok) {
                progress.reset();
                return done(refuse(chosen, step.check));
            }
            env.releaseDatabase();
            offThread(
                runner,
                [database, file](JobContext &) {
                    StepResult step;
                    step.check = PgRestore(database, file);
                    return step;
                },
                [env, done, folder, progress = std::move(progress)](const StepResult &restore) mutable {
                    progress.reset();
                    folder.reset();
                    if (!restore.check.ok) {
                        env.reopenDatabase();
                        done(fail(restore.check.error));
                        return;
                    }
                    done(restored());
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
