#include "core/database/RestoreDatabase.h"

#include "core/database/BackupFiles.h"
#include "core/database/OffThread.h"
#include "core/database/PgTools.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"

#include <QFile>
#include <QFileInfo>

namespace core {

namespace {

void pump()
{
    if (OperatorUi *ui = operatorUi())
        ui->pumpEvents();
}

FileStepResult offThread(const std::function<FileStepResult()> &step)
{
    FileStepResult result;
    runOffThread(QStringLiteral("database-restore"), [&] { result = step(); }, pump);
    return result;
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

RestoreOutcome restoreSqlite(const DbConnectionInfo &database, const RestoreEnvironment &env)
{
    const QString chosen = env.chooseFile(GetLangText("Resource", "Opendialog1.Filter4", "SQLite 数据库备份 (*.db)|*.db"));
    const QString current = database.sqliteFilePath();
    if (chosen.isEmpty() || sameFile(chosen, current))
        return RestoreOutcome::NotChosen;

    // The backup is checked as the copy that will become the database, so the picked file is
    // never changed and what was checked is what is used.
    const QString copy = temporarySibling(current);
    if (!QFile::copy(chosen, copy)) {
        removeSqliteFile(copy);
        return refuse(QStringLiteral("cannot read %1").arg(chosen));
    }
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const FileStepResult check = offThread([&] { return CheckSqliteDatabaseFile(copy); });
    QString error;
    if (!check.ok || !syncFile(copy, &error)) {
        removeSqliteFile(copy);
        return refuse(chosen + QStringLiteral(": ") + (check.ok ? error : check.error));
    }

    env.releaseDatabase();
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

RestoreOutcome restorePostgres(const DbConnectionInfo &database, const RestoreEnvironment &env)
{
    if (!env.serverIsLocal || !env.serverIsLocal()) {
        ShowInfoBox(MsgCaption1, GetLangText("Message", "Msg233", "此功能要求软件安装在sql服务器"), 3);
        return RestoreOutcome::NotLocal;
    }
    const QString chosen = env.chooseFile(GetLangText("Resource", "Opendialog1.Filter5", "PostgreSQL 数据库备份 (*.dat)|*.dat"));
    if (chosen.isEmpty())
        return RestoreOutcome::NotChosen;
    const QString file = QFileInfo(chosen).absoluteFilePath();
    const FileStepResult check = offThread([&] { return CheckPgBackupFile(file); });
    if (!check.ok)
        return refuse(chosen + QStringLiteral(": ") + check.error);

    env.releaseDatabase();
    const FileStepResult restore = offThread([&] { return PgRestore(database, file); });
    if (!restore.ok) {
        env.reopenDatabase();
        return fail(restore.error);
    }
    return restored();
}

} // namespace

RestoreOutcome RestoreDatabase(const DbConnectionInfo &database, const RestoreEnvironment &env)
{
    return database.isSqlite() ? restoreSqlite(database, env) : restorePostgres(database, env);
}

} // namespace core
