/*
 * Connects the operators' parts to the main window and to the start-up hooks. Lock and re-login
 * share loginAgain, which hides the window, marks re-login mode and runs the login dialog either
 * locked to one name or open to anybody. A successful login shows the window again, and a failed
 * one stops the listener and the server and quits. Every database access goes through DM's
 * connection.
 */
#include "core/forms/LoginAndRights.h"

#include "core/database/DataModule.h"
#include "core/forms/CoreCommands.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/forms/OperatorsPage.h"
#include "core/forms/PasswordPage.h"
#include "core/forms/RibbonRights.h"
#include "core/operators/InitialPassword.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OwnOperatorChanges.h"
#include "core/startup/AppState.h"
#include "core/startup/QuitProgram.h"
#include "core/startup/StartupHooks.h"

#include <QAction>
#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace core {

namespace {

// Indices of the settings pages that the operators page and the own-password page take.
constexpr int kOperatorsPage = 9;
constexpr int kPasswordPage = 11;

QSqlDatabase database()
{
    // Without DM the callers get a default, unopened connection instead of a null.
    return DM ? DM->ADOConnection1() : QSqlDatabase();
}

void loginAgain(TFrmMain &window, const QString &lockedName)
{
    window.hide();
    MainState.ReloginMode = true;
    if (RunLoginDialog(database(), lockedName)) {
        // Only a re-login runs the end-of-work hooks; a lock brings back the same operator, whose
        // work goes on.
        if (lockedName.isEmpty()) // a re-login, not a lock
            for (const auto &endWork : startupHooks().endOperatorWork)
                runHook(endWork);
        // S_Guide is triggered before the window shows again.
        window.command(cmd::S_Guide)->trigger();
        window.show(); // the show sequence applies the rights of the operator now logged on
        return;
    }
    // Nobody logged on: the program ends without the exit sequence, but its threads stop.
    if (window.trayIcon())
        window.trayIcon()->hide();
    Closing = true;
    runHook(startupHooks().stopUdpListener);
    runHook(startupHooks().stopServer);
    QuitProgram(0);
}

} // namespace

void S_LockClick(TFrmMain &window)
{
    // Passing the current operator's name locks the dialog to that operator.
    loginAgain(window, LoginUser.OPName);
}

void S_ReLoadClick(TFrmMain &window)
{
    // An empty name lets any operator log on.
    loginAgain(window, QString());
}

void InstallOperatorPages(TFrmMain &window)
{
    auto *operators = new TOperatorsPage;
    OwnOperatorChanges *changes = OwnOperatorChanges::instance();
    // The window is the context, so these reactions end when the window is destroyed.
    QObject::connect(changes, &OwnOperatorChanges::rightsChanged, &window, [&window] { ApplyRibbonRights(window); });
    QObject::connect(changes, &OwnOperatorChanges::deptsChanged, &window, [] { runHook(startupHooks().fillMachineList); });
    // The initial password is read from the window's settings each time the page loads, so a
    // changed setting applies on the next load.
    window.registerPage({PageSlot::Settings, kOperatorsPage, operators,
                         [&window, operators] { operators->load(database(), InitialOperatorPassword(window.attIni())); },
                         {{cmd::S_ManagerUser, [&window] { window.showPage(PageSlot::Settings, kOperatorsPage); }}}});

    auto *password = new TPasswordPage;
    // CommandRight::Free lets any operator change their own password; S_ManagerUser has no such
    // mark and follows the rights.
    window.registerPage({PageSlot::Settings, kPasswordPage, password, [password] { password->load(database()); },
                         {{cmd::S_ModifyPWD, [&window] { window.showPage(PageSlot::Settings, kPasswordPage); },
                           CommandRight::Free}}});
}

void InstallLoginAndRights(TFrmMain &window)
{
    StartupHooks &hooks = startupHooks();
    if (DM)
        DM->setDatabaseCreatedHook([&window](QSqlDatabase &db) { ProvisionMissingPasswords(db, InitialOperatorPassword(window.attIni())); });
    // The hook sets the missing passwords first and then returns the login dialog's result.
    hooks.login = [&window] {
        // A server database made by its creation script has an administrator without password.
        ProvisionMissingPasswords(database(), InitialOperatorPassword(window.attIni()));
        return RunLoginDialog(database());
    };
    hooks.applyRibbonRights = [&window] { ApplyRibbonRights(window); };

    InstallRightsCheck(window);
    // Both commands are free, so any logged-on operator may lock or log on again.
    window.bindCommands({{cmd::S_Lock, [&window] { S_LockClick(window); }, CommandRight::Free},
                         {cmd::S_ReLoad, [&window] { S_ReLoadClick(window); }, CommandRight::Free}});
    InstallOperatorPages(window);
}

} // namespace core
