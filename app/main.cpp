// Creates the long-lived objects and wires the start-up steps together.

#include "attendance/forms/StatisticsCommand.h"
#include "codepage/CodeTables.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/trees/DeptTreeChecklist.h"
#include "platform/AppPaths.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/MachineListView.h"
#include "terminals/forms/TerminalCommands.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/AllTerminalsChecklist.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/params/StatusList.h"
#include "terminals/worker/TerminalJobRunner.h"
#include "terminals/worker/TerminalWorker.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace {

// A message before any window exists, also on the terminal for a start without a desktop.
void plainMessage(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::warning(nullptr, QStringLiteral("Palvenora Roririzu"), text);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvenora Roririzu"));
    QApplication::setApplicationVersion(QStringLiteral(PALVENORA_VERSION));
    // The tray menu's Exit and the exit command end the program, not closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setAppPathFromExecutable();

    core::SingleInstanceGuard instance;
    switch (instance.acquire()) {
    case core::SingleInstanceGuard::Result::Acquired:
        break;
    case core::SingleInstanceGuard::Result::AlreadyRunning:
        plainMessage(QStringLiteral("Already running"));
        return 1;
    case core::SingleInstanceGuard::Result::CannotLock:
        plainMessage(QStringLiteral("Cannot write in the program folder %1.\nThe program needs a folder it may write into.")
                         .arg(platform::AppPath()));
        return 2;
    }

    core::StartupHooks &hooks = core::startupHooks();
    hooks.initCodeTables = [] { codepage::InitCodeTables(); };
    hooks.loadStatusTable = [] { terminals::LoadStatusTable(); };
    hooks.loadBasePara = [] { personnel::LoadBasePara(); };
    core::setTerminalChecklistFactory([] { return std::make_unique<terminals::AllTerminalsChecklist>(); });
    core::setDepartmentChecklistFactory([] { return std::make_unique<personnel::DeptTreeChecklist>(); });

    core::TDM dataModule;
    dataModule.setLangText(core::GetLangText);

    int exitCode = 0;
    {
        core::TFrmMain window;
        core::FormsOperatorUi operatorUi(&window);
        core::setOperatorUi(&operatorUi);
        terminals::MachineListModel machineList;
        terminals::bindMachineListView(window.terminalListPanel().terminals, &machineList);
        attendance::installStatisticsCommand(window);
        hooks.fillMachineList = [&machineList] {
            machineList.FillMachineList(core::DM->ADOConnection1(), terminals::MachineListScope::OperatorTerminals,
                                        core::LoginUser.OPid);
        };

        // --- terminal work: one worker thread and its progress side, shared by the terminal
        // commands, real-time monitoring, the scheduled download and the terminal server
        terminals::TerminalWorker terminalWorker;
        terminals::TerminalJobRunner terminalJobs(terminalWorker);
        auto terminalRealTime =
            std::make_unique<terminals::TerminalRealTime>(window, machineList, terminalWorker, terminalJobs);
        terminals::TerminalDrivers terminalDrivers(
            machineList, terminalWorker, terminalJobs,
            terminals::DriverEnvironment{
                [&window] { return terminals::SessionOptions::standard(core::BaseSet, &window.attIni()); },
                []() -> std::optional<core::DbConnectionInfo> {
                    if (!core::DM || !core::DM->ADOConnection1().isOpen())
                        return std::nullopt;
                    return core::DM->connectionInfo();
                },
                [&window] { return window.attIni().readInteger(QStringLiteral("System"), QStringLiteral("Timezone"), -1); },
                {}});
        terminals::InstallTerminalCommands(window, terminalDrivers, terminalJobs);
        // At exit (Closing is already set) the server stops and the running terminal job ends at
        // its next wait. The database page stops the server too, without closing: the worker stays.
        hooks.stopServer = [previous = hooks.stopServer, &terminalWorker] {
            core::runHook(previous);
            if (core::Closing)
                terminalWorker.shutdown(3000);
        };
        // --- end of terminal work

        core::InstallLoginAndRights(window); // login, lock, rights, operator pages
        personnel::InstallDeptTrees(window);  // department trees and device groups

        if (const auto code = window.FormCreate()) {
            exitCode = *code;
        } else {
            terminals::TrafficLog::instance().setEnableLog(core::BaseSet.EnableLog);
            window.show();
            exitCode = app.exec();
        }

        // The worker ends (bounded) before the server and the window go.
        terminalWorker.shutdown(3000);
        terminalRealTime.reset();
        core::setOperatorUi(nullptr);
    }
    dataModule.Disconnect();
    return exitCode;
}
