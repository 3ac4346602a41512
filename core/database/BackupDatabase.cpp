#include "core/database/BackupDatabase.h"

#include "core/database/OffThread.h"
#include "core/database/PgTools.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/ErrLog.h"
#include "core/settings/BaseSet.h"
#include "core/settings/CoreSettings.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>

namespace core {

namespace {

void pump()
{
    if (OperatorUi *ui = operatorUi())
        ui->pumpEvents();
}

// Writes the copy beside today's file and renames it over that file once it is complete.
FileStepResult writeThenReplace(const DbConnectionInfo &database, const QString &target)
{
    FileStepResult result;
    if (!QDir().mkpath(backupFolder())) {
        result.error = QStringLiteral("cannot create the folder %1").arg(backupFolder());
        return result;
    }
    const QString part = temporarySibling(target);
    // The copy holds the whole database: owner-only from its first byte, like the database.
    if (QFile file(part); !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        result.error = QStringLiteral("cannot create %1: %2").arg(part, file.errorString());
        return result;
    }
    runOffThread(QStringLiteral("database-backup"),
                 [&] { result = database.isSqlite() ? VacuumInto(database.sqliteFilePath(), part) : PgDump(database, part); },
                 pump);
    if (result.ok && (!syncFile(part, &result.error) || !replaceFile(part, target, &result.error)))
        result.ok = false;
    if (!result.ok)
        QFile::remove(part);
    return result;
}

} // namespace

QString LastBackupText(const QString &backupTime)
{
    return GetLangText("Message", "Msg246", "最后备份时间") + backupTime;
}

BackupReport BackupDatabase(platform::IniFile &attIni, const BackupRequest &request)
{
    BackupReport report;
    ProgressRun run(10);
    run.caption(request.title);
    run.step(request.title);
    run.line(ProgressMemoLine(request.title, QStringLiteral("...")));
    run.setPosition(0);

    const DbConnectionInfo &database = request.database;
    if (!database.isSqlite() && !(request.serverIsLocal && request.serverIsLocal())) {
        ShowInfoBox(MsgCaption1, GetLangText("Message", "Msg233", "此功能要求软件安装在sql服务器"), 3);
        report.outcome = BackupOutcome::NotLocal;
        return report;
    }
    report.file = backupFileFor(database.isSqlite() ? BackupKind::Sqlite : BackupKind::Postgres, platform::Clock::now().date());
    if (database.isSqlite() && sameFile(database.sqliteFilePath(), report.file)) {
        report.outcome = BackupOutcome::SameFile;
        return report;
    }
    run.setPosition(1);

    const FileStepResult written = writeThenReplace(database, report.file);
    if (!written.ok) {
        report.error = written.error;
        WriteErrLog(QStringLiteral("BackupDataBase"), written.error);
        const QString failed = GetLangText("Resource", "BackupDBProcess3", "备份数据库失败！");
        run.line(ProgressMemoLine(QString(), failed));
        run.step(failed);
        return report;
    }
    run.setPosition(10);
    run.line(ProgressMemoLine(QString(), GetLangText("Resource", "BackupDBProcess2", "数据库已成功备份到：") + report.file));

    report.outcome = BackupOutcome::Done;
    report.finishedAt = platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    CoreSettings::DataBackDate.write(attIni, report.finishedAt);
    BaseSet.DataBackDate = report.finishedAt;
    run.step(GetLangText("Resource", "CommProcess2", "操作完成"));
    return report;
}

} // namespace core
