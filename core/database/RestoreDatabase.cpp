#include "core/database/RestoreDatabase.h"

#include "core/database/BackupFiles.h"
#include "core/database/PgTools.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace core {

namespace {

using Done = std::function<void(RestoreOutcome)>;

// Runs `step` on the runner's thread and hands its result to `next` on this thread.
void offThread(JobRunner &runner, std::function<FileStepResult()> step,
               const std::function<void(const FileStepResult &)> &next)
{
    auto result = std::make_shared<FileStepResult>(); // written on the worker, read once it has ended
    const bool posted = runner.post(callJob([result, step = std::move(step)](JobContext &) { *result = step(); },
                                            [result, next](const JobEnd &end) {
                                                if (!end.error.isEmpty())
                                                    *result = {false, end.error};
                                                next(*result);
                                            }));
    if (!posted)
        next({false, QStringLiteral("another copy of the database is being written")});
}

void removeSqliteFile(const QString &file)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(file + suffix);
}

RestoreOutcome refuse(const QString &reason)
{
    WriteErrLog(QStringLiteral("RestoreDataBase"), reason);
    ShowInfoBox(MsgCaption1, GetLangText("Resource", "RestoreNotBackup", "所选文件不是本软件的数据库备份！"), 3);
    return RestoreOutcome::NotABackup;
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
    if (!QFile::copy(chosen, copy)) {
        removeSqliteFile(copy);
        done(refuse(QStringLiteral("cannot read %1").arg(chosen)));
        return;
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    offThread(
        runner, [copy] { return CheckSqliteDatabaseFile(copy); },
        [chosen, copy, current, env, done](const FileStepResult &check) {
            QString error;
            if (!check.ok || !syncFile(copy, &error)) {
                removeSqliteFile(copy);
                done(refuse(chosen + QStringLiteral(": ") + (check.ok ? error : check.error)));
                return;
            }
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
    const QString file = QFileInfo(chosen).absoluteFilePath();
    offThread(
        runner, [file] { return CheckPgBackupFile(file); },
        [&runner, database, env, chosen, file, done](const FileStepResult &check) {
            if (!check.ok) {
                done(refuse(chosen + QStringLiteral(": ") + check.error));
                return;
            }
            env.releaseDatabase();
            offThread(
                runner, [database, file] { return PgRestore(database, file); },
                [env, done](const FileStepResult &restore) {
                    if (!restore.ok) {
                        env.reopenDatabase();
                        done(fail(restore.error));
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
