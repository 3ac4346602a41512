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
#include "core/rights/HasRight.h"
#include "core/startup/AppState.h"
#include "core/startup/QuitProgram.h"
#include "core/startup/StartupHooks.h"

#include <QAction>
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

void reopenDatabase()
{
    MainState.DBConnected = DM && DM->Connect(MainState.DBConnStr);
    if (!MainState.DBConnected)
        return;
    runHook(startupHooks().startServerIfNeeded);
}

// Keeps timers and other commands away while the database is copied.
class BusyWindow {
public:
    explicit BusyWindow(TFrmMain &window) : m_window(window) { m_window.setRibbonEnabled(false); }
    ~BusyWindow() { m_window.setRibbonEnabled(true); }

private:
    TFrmMain &m_window;
};

} // namespace

void S_BackupToDBClick(TFrmMain &window, bool silent)
{
    if (!MainState.DBConnected || !DM)
        return;
    QString title = window.command(cmd::S_BackupToDB)->text();
    if (const int lineBreak = title.indexOf(QLatin1Char('\n')); lineBreak >= 0)
        title.remove(lineBreak, 1);
    BackupReport report;
    {
        const BusyWindow busy(window);
        report = BackupDatabase(window.attIni(), {DM->connectionInfo(), serverIsLocal, title});
    }
    if (report.outcome == BackupOutcome::Done && !silent)
        window.showLastBackup();
}

void S_RestoreFromDBClick(TFrmMain &window)
{
    if (!MainState.DBConnected || !DM)
        return;
    const DbConnectionInfo database = DM->connectionInfo();
    RestoreEnvironment environment;
    environment.serverIsLocal = serverIsLocal;
    environment.chooseFile = [&window](const QString &filter) { return ChooseFile({&window, filter, backupFolder(), false}); };
    environment.releaseDatabase = [&window] {
        window.SaveSettingsAndStopServer();
        MainState.DBConnected = false;
        DM->Disconnect();
    };
    environment.reopenDatabase = reopenDatabase;

    RestoreOutcome outcome;
    {
        const BusyWindow busy(window);
        OpRunning = true; // the timers of real-time mode and the scheduled download stand still
        outcome = RestoreDatabase(database, environment);
        OpRunning = false;
    }
    if (outcome == RestoreOutcome::Restored)
        endProgram(window);
}

void InstallDatabasePage(TFrmMain &window)
{
    auto *page = new TDatabasePage(window.attIni());
    page->onChanged = [&window] {
        window.SaveSettingsAndStopServer();
        endProgram(window);
    };
    window.registerPage({PageSlot::Settings, kDatabasePage, page, [page] { page->ShowDbConnection(); },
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
    window.bindCommands({{cmd::S_BackupToDB, [&window] { S_BackupToDBClick(window, false); }},
                         {cmd::S_RestoreFromDB, [&window] { S_RestoreFromDBClick(window); }}});
    startupHooks().backupDatabase = [&window] { S_BackupToDBClick(window, true); };
}

} // namespace core
