#include "core/forms/DatabaseCommands.h"

#include "core/database/BackupDatabase.h"
#include "core/database/DataModule.h"
#include "core/database/PgTools.h"
#include "core/database/RestoreDatabase.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/CoreCommands.h"
#include "core/forms/DatabasePage.h"
#include "core/forms/FileChooser.h"
#include "core/forms/FrmMain.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/AppState.h"
#include "core/startup/QuitProgram.h"
#include "core/startup/StartupHooks.h"

#include <QAction>
#include <QEventLoop>
#include <QSystemTrayIcon>

namespace core {

namespace {

constexpr int kDatabasePage = 10;

bool serverIsLocal()
{
    return DM && PgServerIsLocal(DM->ADOConnection1());
}

// The database changed under the program: it ends, and the operator starts it again.
void endProgram(TFrmMain &window)
{
    if (window.trayIcon())
        window.trayIcon()->hide();
    Closing = true;
    QuitProgram(0);
}

} // namespace

void ReopenDatabaseAfterRestore()
{
    // The database the program had open, by the path resolved when it was opened (as the workers
    // and the record store have it), not the settings' path again: a link repointed since would
    // lead elsewhere. The folder rule looks at it again on the way.
    if (!DM) {
        MainState.DBConnected = false;
        return;
    }
    const DbConnectionInfo opened = DM->connectionInfo();
    MainState.DBConnected = DM->ConnectTo(opened, MissingSqliteFile::Refuse);
    if (!MainState.DBConnected)
        return;
    runHook(startupHooks().startServerIfNeeded);
}

void S_BackupToDBClick(TFrmMain &window, JobRunner &runner, bool silent, std::function<void()> then)
{
    if (!MainState.DBConnected || !DM) {
        if (then)
            then();
        return;
    }
    QString title = window.command(cmd::S_BackupToDB)->text();
    if (const int lineBreak = title.indexOf(QLatin1Char('\n')); lineBreak >= 0)
        title.remove(lineBreak, 1);
    window.setRibbonEnabled(false); // keeps timers and other commands away while the database is copied
    BackupDatabase(runner, window.attIni(), {DM->connectionInfo(), serverIsLocal, title},
                   [&window, silent, then = std::move(then)](const BackupReport &report) {
                       window.setRibbonEnabled(true);
                       if (report.outcome == BackupOutcome::Done && !silent) {
                           window.showLastBackup();
                           if (!report.dateStored)
                               SaySettingsNotSaved(window.attIni().path());
                       }
                       if (then)
                           then();
                   });
}

void S_RestoreFromDBClick(TFrmMain &window, JobRunner &runner)
{
    if (!MainState.DBConnected || !DM)
        return;
    // A download, the real-time monitor or scheduled work writes now: the restore waits for none
    // of them half-way, it is asked for again once they have ended.
    if (OpRunning) {
        ShowInfoBox(MsgCaption1,
                    GetLangText("Resource", "RestoreWhileBusy",
                                "正在进行其他操作（下载、实时监控或定时任务），请结束后再恢复数据库。"),
                    3);
        return;
    }
    const DbConnectionInfo database = DM->connectionInfo();
    RestoreEnvironment environment;
    environment.serverIsLocal = serverIsLocal;
    environment.chooseFile = [&window](const QString &filter) {
        return ChooseFile({&window, filter, backupFolder(), false});
    };
    environment.releaseDatabase = [&window] {
        window.SaveSettingsAndStopServer();
        MainState.DBConnected = false;
        DM->Disconnect();
    };
    environment.reopenDatabase = ReopenDatabaseAfterRestore;
    environment.title = window.command(cmd::S_RestoreFromDB)->text().remove(QLatin1Char('\n'));

    window.setRibbonEnabled(false);
    // Its progress window holds OpRunning while it works, so the timers of real-time mode and the
    // scheduled download stand still.
    RestoreDatabase(runner, database, environment, [&window](RestoreOutcome outcome) {
        window.setRibbonEnabled(true);
        if (outcome == RestoreOutcome::Restored)
            endProgram(window);
    });
}

void InstallDatabasePage(TFrmMain &window)
{
    auto *page = new TDatabasePage(window.attIni());
    page->onChanged = [&window] {
        window.SaveSettingsAndStopServer();
        endProgram(window);
    };
    window.registerPage({PageSlot::Settings,
                         kDatabasePage,
                         page,
                         [page] { page->ShowDbConnection(); },
                         {{cmd::S_DB,
                           [&window] {
                               // Without a database nobody is logged on; the page is the way out.
                               if (MainState.DBConnected && !CheckRight(cmd::S_DB))
                                   return;
                               window.showPage(PageSlot::Settings, kDatabasePage);
                           },
                           CommandRight::Free}}});
}

void InstallDatabaseCommands(TFrmMain &window)
{
    InstallDatabasePage(window);
    auto *runner = new JobRunner(QStringLiteral("database-files"), &window);
    window.bindCommands({{cmd::S_BackupToDB, [&window, runner] { S_BackupToDBClick(window, *runner, false); }},
                         {cmd::S_RestoreFromDB, [&window, runner] { S_RestoreFromDBClick(window, *runner); }}});
    // The program ends when leaving returns, so leaving waits for its backup.
    startupHooks().backupDatabase = [&window, runner] {
        bool ended = false;
        QEventLoop waiting;
        S_BackupToDBClick(window, *runner, true, [&] {
            ended = true;
            waiting.quit();
        });
        if (!ended)
            waiting.exec();
    };
}

} // namespace core
