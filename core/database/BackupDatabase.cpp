#include "core/database/BackupDatabase.h"

#include "core/database/FolderRule.h"
#include "core/database/FolderRuleText.h"
#include "core/database/LeftoverFiles.h"
#include "core/database/PgTools.h"
#include "core/database/SqliteFiles.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/jobs/CallJob.h"
#include "core/jobs/JobRunner.h"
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

// What one backup keeps from its start to its report.
struct BackupRun {
    explicit BackupRun(std::function<void(const BackupReport &)> whenDone) : done(std::move(whenDone)) {}

    void end()
    {
        run.finish();
        done(report);
    }

    ProgressRun run{10};
    BackupReport report;
    std::function<void(const BackupReport &)> done;
};

// What the operator is told of folders that failed the folder rule: `lead` (what was not done),
// then a line for each folder.
QString folderRefusal(const QString &lead, const QList<FolderFault> &faults)
{
    return lead + QLatin1Char('\n') + folderFaultLines(faults);
}

QString backUpFolderRefused(const FolderRuleResult &rule)
{
    return folderRefusal(GetLangText("Resource", "BackupFolderRefused",
                                     "未写入备份：以下文件夹可能被其他用户更改，他们可以替换或读取其中的备份。"),
                         rule.faults);
}

// Makes the temporary file beside `target` that the copy is written into; empty, with the reason
// in `error` (and what the operator is told of it in `shown`, when more than that it failed), when
// it cannot be made.
QString createPart(const QString &target, QString &error, QString &shown)
{
    // Whoever may change the folder may replace the copy with one of their own or read it. The
    // folders that will hold BackUp/ are looked at before it is made (one that fails keeps no new
    // BackUp/), and BackUp/ again once it is there, also when it was just made.
    const auto refused = [&](const FolderRuleResult &rule) {
        if (rule.passes())
            return false;
        error = rule.technical();
        shown = backUpFolderRefused(rule);
        return true;
    };
    if (refused(checkWriteFolder(backupFolder())))
        return {};
    if (!MakeOwnFolder(backupFolder())) {
        error = QStringLiteral("cannot create the folder %1").arg(backupFolder());
        return {};
    }
    if (refused(checkWriteFolder(backupFolder())))
        return {};
    QString part = temporarySibling(target);
    // The copy holds the whole database: owner-only from its first byte, like the database.
    if (QFile file(part);
        !file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        error = QStringLiteral("cannot create %1: %2").arg(part, file.errorString());
        return {};
    }
    return part;
}

// Renames a complete copy over today's file; a copy that failed is removed.
FileStepResult replaceWithPart(FileStepResult result, const QString &part, const QString &target)
{
    if (result.ok && (!syncFile(part, &result.error) || !replaceFile(part, target, &result.error)))
        result.ok = false;
    if (!result.ok)
        QFile::remove(part);
    return result;
}

// `shown`: what the operator is told of the cause, when there is more to say than the failure.
void failed(BackupRun &backup, const QString &error, const QString &shown = QString())
{
    backup.report.error = error;
    WriteErrLog(QStringLiteral("BackupDataBase"), error);
    const QString text = GetLangText("Resource", "BackupDBProcess3", "备份数据库失败！");
    if (!shown.isEmpty())
        backup.run.line(ProgressMemoLine(QString(), shown));
    backup.run.line(ProgressMemoLine(QString(), text));
    backup.run.step(text);
    backup.end();
}

void succeeded(BackupRun &backup, platform::IniFile &attIni)
{
    BackupReport &report = backup.report;
    backup.run.setPosition(10);
    backup.run.line(
        ProgressMemoLine(QString(), GetLangText("Resource", "BackupDBProcess2", "数据库已成功备份到：") + report.file));
    report.outcome = BackupOutcome::Done;
    report.finishedAt = platform::Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    report.dateStored = CoreSettings::DataBackDate.write(attIni, report.finishedAt);
    BaseSet.DataBackDate = report.finishedAt;
    backup.run.step(GetLangText("Resource", "CommProcess2", "操作完成"));
    backup.end();
}

} // namespace

QString LastBackupText(const QString &backupTime)
{
    return GetLangText("Message", "Msg246", "最后备份时间") + backupTime;
}

void BackupDatabase(JobRunner &runner, platform::IniFile &attIni, const BackupRequest &request,
                    std::function<void(const BackupReport &)> done)
{
    auto backup = std::make_shared<BackupRun>(std::move(done));
    ProgressRun &run = backup->run;
    BackupReport &report = backup->report;
    run.caption(request.title);
    run.step(request.title);
    run.line(ProgressMemoLine(request.title, QStringLiteral("...")));
    run.setPosition(0);

    const DbConnectionInfo database = request.database;
    SweepLeftovers(LeftoverFolders(database));
    if (!database.isSqlite() && !(request.serverIsLocal && request.serverIsLocal())) {
        ShowInfoBox(MsgCaption1, GetLangText("Message", "Msg233", "此功能要求软件安装在sql服务器"), 3);
        report.outcome = BackupOutcome::NotLocal;
        backup->end();
        return;
    }
    report.file =
        backupFileFor(database.isSqlite() ? BackupKind::Sqlite : BackupKind::Postgres, platform::Clock::now().date());
    if (database.isSqlite() && sameFile(database.sqliteFilePath(), report.file)) {
        report.outcome = BackupOutcome::SameFile;
        backup->end();
        return;
    }
    run.setPosition(1);

    QString error;
    QString shown;
    const QString part = createPart(report.file, error, shown);
    if (part.isEmpty()) {
        failed(*backup, error, shown);
        return;
    }
    auto copied = std::make_shared<FileStepResult>(); // written on the worker, read once it has ended
    const bool posted = runner.post(callJob(
        [copied, database, part](JobContext &) {
            *copied = database.isSqlite() ? VacuumInto(database.sqliteFilePath(), part) : PgDump(database, part);
        },
        [backup, copied, part, &attIni](const JobEnd &end) {
            FileStepResult written = *copied;
            if (!end.error.isEmpty())
                written = {false, end.error, {}};
            written = replaceWithPart(written, part, backup->report.file);
            if (written.ok)
                succeeded(*backup, attIni);
            else if (!written.folderFaults.isEmpty())
                failed(
                    *backup, written.error,
                    folderRefusal(
                        GetLangText(
                            "Resource", "BackupDatabaseFolderRefused",
                            "未备份数据库：数据库所在的以下文件夹可能被其他用户更改，他们可以在数据库旁放入自己的文件。"),
                        written.folderFaults));
            else
                failed(*backup, written.error);
        }));
    if (!posted) {
        QFile::remove(part);
        failed(*backup, QStringLiteral("another copy of the database is being written"));
    }
}

} // namespace core
