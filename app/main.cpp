// Creates the long-lived objects and wires the start-up steps together.

#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/records/RecordsPage.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "codepage/CodeTables.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/DatabaseCommands.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/HelpCommands.h"
#include "core/forms/LoginAndRights.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/BaseSet.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/DeviceGroupEditor.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/trees/DeptTreeChecklist.h"
#include "platform/AppPaths.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/AllTerminalsChecklist.h"
#include "terminals/params/StatusList.h"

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

        // Each subsystem places its pages and binds its commands.
        core::InstallLoginAndRights(window); // login, lock, rights, operator pages
        core::InstallDatabaseCommands(window); // database page, backup and restore
        core::InstallHelpCommands(window);     // help, about, the update check
        auto terminalSide = std::make_unique<terminals::TerminalSide>(window);
        personnel::InstallDeptTrees(window); // department trees and device groups
        personnel::InstallDeviceGroupEditor(window, terminalSide->registry()); // group editor, list by group
        personnel::InstallPersonnelPage(window); // the people: list, search, editor, delete, leaving
        attendance::installStatisticsCommand(window);
        attendance::installGridReports(window); // printing and exporting the analysis grids
        attendance::installRecordsPage(window); // record query, export and import

        if (const auto code = window.FormCreate()) {
            exitCode = *code;
        } else {
            terminals::TrafficLog::instance().setEnableLog(core::BaseSet.EnableLog);
            window.show();
            exitCode = app.exec();
        }

        terminalSide.reset(); // the terminal worker ends (bounded) before the server and the window go
        core::setOperatorUi(nullptr);
    }
    dataModule.Disconnect();
    return exitCode;
}
