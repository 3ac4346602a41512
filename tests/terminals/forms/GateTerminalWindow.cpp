/*
 * Sets up and tears down a main window that drives a simulated gate terminal. SetUp starts the
 * simulated server, binds the window's terminal list to the fixture's machine list, and installs
 * the drivers and terminal commands. Only then are the extra commands installed and the
 * application started, and finally the terminal's row is written. The startup hook refills the
 * list from the database for the logged-in operator, and the drivers get their session options
 * from the window's settings through a callback. TearDown shuts the worker down before it releases
 * the drivers and the window.
 */
#include "terminals/forms/GateTerminalWindow.h"

#include "core/database/DataModule.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/GateTerminal.h"
#include "terminals/forms/MachineListView.h"
#include "terminals/forms/TerminalCommands.h"

namespace terminals {

void GateTerminalWindow::SetUp()
{
    MainWindowTest::SetUp();
    core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));

    simServer = testsupport::startGateTerminal(host, sim);
    ASSERT_NE(simServer, nullptr);

    bindMachineListView(window->terminalListPanel().terminals, &list);
    // Replaces the startup hook so the list is filled into this fixture's list, limited to the
    // operator's terminals.
    core::startupHooks().fillMachineList = [this] {
        list.FillMachineList(core::DM->ADOConnection1(), MachineListScope::OperatorTerminals, core::LoginUser.OPid);
    };
    // Connection info is read from the data module each time the drivers ask, not captured here.
    drivers = std::make_unique<TerminalDrivers>(
        list, worker, runner,
        DriverEnvironment{[this] { return sessionOptions(); },
                          [] { return std::optional<core::DbConnectionInfo>(core::DM->connectionInfo()); },
                          [] { return -1; },
                          {}});
    InstallTerminalCommands(*window, *drivers, runner);
    // Runs before startUp, so commands added by a derived fixture exist when the application
    // starts.
    ASSERT_NO_FATAL_FAILURE(installMore());
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_TRUE(core::MainState.DBConnected);

    // The registry dialog comes later: the terminal's row is written here.
    ASSERT_TRUE(testsupport::registerGateTerminal(core::DM->ADOConnection1(), simServer->port(), core::LoginUser.OPid));
    window->show();
    ASSERT_EQ(list.rowCount(), 1);
}

void GateTerminalWindow::TearDown()
{
    // The worker is shut down before the drivers built around it are released.
    worker.shutdown(5000);
    drivers.reset();
    MainWindowTest::TearDown();
}

SessionOptions GateTerminalWindow::sessionOptions()
{
    return SessionOptions::standard(core::BaseSet, &window->attIni());
}

} // namespace terminals
