#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace core {

// The steps of start-up, showing the main window, switching ribbon tabs and exiting that belong
// to other parts of the program. app/main.cpp fills them; an empty hook is a step that does
// nothing yet. All run on the user-interface thread.
struct StartupHooks {
    // --- creating the main window
    // The setup wizard of the first run, modal. False: it was left before its end, the program
    // ends. Unset: the first run counts as done at once.
    std::function<bool(const QString &language)> runSetupWizard;
    std::function<void()> initCodeTables;      // the code-pair tables, before any terminal text
    std::function<void()> createServerState;   // the terminal server's lock and connection list
    std::function<void()> loadStatusTable;     // the attendance statuses (also on tab changes)
    std::function<void()> loadBasePara;        // attendance parameters and statistic rules
    // The login dialog, modal. False: nobody logged on, the program ends. Unset: the start-up
    // proceeds as the administrator.
    std::function<bool()> login;

    // --- showing the main window (every programmatic show)
    std::function<void(int port)> startFaceControl;
    std::function<void()> showTenFinger;       // the ten-finger button's state and handler
    std::function<void()> fillDeviceGroups;    // add-terminal combo and device-group tree
    std::function<void()> listCustomFields;    // custom-field list of the main window
    std::function<QString()> currentVersion;   // the version text; unset: the application's
    std::function<void()> buildDeptTrees;      // department trees, marked for the operator
    std::function<void()> applyRibbonRights;
    std::function<void()> loadExportSettings;  // the ribbon's export items
    // The pages' lists and settings loaded on showing (leave classes, shifts, operators ...).
    std::vector<std::function<void()>> pageLoaders;
    std::function<void()> loadGridLayouts;
    std::function<void()> fillMachineList;     // the terminal list
    std::function<void()> scheduleNextDownload;
    std::function<void()> resetDiscoveryLists; // the UDP search bookkeeping
    std::function<void()> startUpdateCheck;    // not after a lock or re-login
    // After a lock or re-login, in place of the update check: each page closes the lists and
    // results it read for the operator before, so that nothing outside the departments of the
    // operator now logged on stays on the screen.
    std::vector<std::function<void()>> closeOperatorLists;
    std::function<void()> startServerIfNeeded; // when a terminal connects in client mode

    // --- "Log on again" (not a lock), once the operator logged on: each page ends the work the
    // operator before left unsaved. A hide, a show or a lock keeps it.
    std::vector<std::function<void()>> endOperatorWork;

    // --- ribbon tab changes (only while the database is connected)
    std::function<void()> refreshDeptTrees;    // the department dataset and dirty trees
    std::function<void()> personnelTabShown;   // requery or empty the personnel grid
    std::function<void()> terminalTabShown;    // look for USB disks
    std::function<void()> dataTabShown;        // collective page and work-code combo

    // --- exiting
    std::function<void()> stopUdpListener;
    std::function<void()> stopServer;          // disconnect the server's terminals, deactivate it
    std::function<void()> backupDatabase;      // silent automatic backup
    std::function<void()> stopFaceControl;     // when the window is destroyed; errors ignored
};

// The program's hooks.
StartupHooks &startupHooks();

// Runs a hook when it is set.
template <typename F, typename... Args>
void runHook(const F &hook, Args &&...args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

} // namespace core
