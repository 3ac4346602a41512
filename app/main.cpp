// Creates the long-lived objects and wires the start-up steps together.

#include "attendance/engine/SchedulePreviewRows.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/data/DataPages.h"
#include "attendance/forms/records/RecordsPage.h"
#include "attendance/forms/report/AttendanceReports.h"
#include "attendance/forms/results/ResultPages.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "codepage/CodeTables.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/DatabaseCommands.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/HelpCommands.h"
#include "core/forms/LoginAndRights.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/settings/OversizedSettings.h"
#include "core/startup/ExitSignals.h"
#include "core/startup/SingleInstance.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/StartupHooks.h"
#include "personnel/enrol/EnrolTerminals.h"
#include "personnel/forms/DeviceGroupEditor.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PeopleExcelCommands.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/PersonnelTransfers.h"
#include "personnel/forms/SettingsPages.h"
#include "personnel/forms/rights/RightsDialogs.h"
#include "personnel/forms/wizard/SetupWizard.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/schedule/SchedulePreview.h"
#include "personnel/trees/DeptTreeChecklist.h"
#include "platform/AppPaths.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/face/FaceControl.h"
#include "terminals/face/UnavailableFaceServer.h"
#include "terminals/forms/FaceSide.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/PeopleBatchOnTerminals.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/forms/usb/UsbCommands.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/AllTerminalsChecklist.h"
#include "terminals/params/StatusList.h"
#include "terminals/usb/RemovableDrives.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

namespace {

// How long the exit waits for long work (a statistics run) to end at its next item.
constexpr int kLongWorkShutdownMs = 5000;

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

    // Before anything reads the settings: a file far too large is set aside (the window says so).
    if (const auto aside = core::SetAsideOversizedSettings(core::attIniPath()); aside && aside->keptAs.isEmpty()) {
        plainMessage(QStringLiteral("The settings file %1 is too large (%2 bytes) and cannot be renamed.")
                         .arg(aside->file)
                         .arg(aside->size));
        return 2;
    }

    core::StartupHooks &hooks = core::startupHooks();
    hooks.initCodeTables = [] { codepage::InitCodeTables(); };
    hooks.loadStatusTable = [] { terminals::LoadStatusTable(); };
    hooks.loadBasePara = [] { personnel::LoadBasePara(); };
    // The first start runs the setup wizard; leaving it early ends the program.
    hooks.runSetupWizard = [](const QString &language) { return personnel::RunSetupWizard(language); };
    personnel::setSchedulePreview(attendance::PreviewSchedule); // the staff-schedule view shows the engine's plan
    core::setTerminalChecklistFactory([] { return std::make_unique<terminals::AllTerminalsChecklist>(); });
    core::setDepartmentChecklistFactory([] { return std::make_unique<personnel::DeptTreeChecklist>(); });

    // This build has no face-terminal server: face terminals report so, one line each.
    terminals::UnavailableFaceServer faceServer;
    terminals::SetProgramFaceServer(&faceServer);
    hooks.startFaceControl = [&faceServer](int port) { terminals::StartFaceControl(faceServer, port); };
    hooks.stopFaceControl = [&faceServer] { terminals::StopFaceControl(faceServer); };

    core::TDM dataModule;
    dataModule.setLangText(core::GetLangText);

    int exitCode = 0;
    {
        // Long work (the statistics run) goes to one worker thread with its own connection.
        core::JobRunner longWork;
        core::JobProgressWindow longWorkProgress(longWork);
        core::TFrmMain window;
        core::FormsOperatorUi operatorUi(&window);
        core::setOperatorUi(&operatorUi);
        core::ExitSignals exitSignals([&window] { window.Exit1Click(); }); // SIGTERM, SIGINT, SIGHUP

        // Each subsystem places its pages and binds its commands.
        core::InstallLoginAndRights(window); // login, lock, rights, operator pages
        core::InstallDatabaseCommands(window); // database page, backup and restore
        core::InstallHelpCommands(window);     // help, about, the update check
        auto terminalSide = std::make_unique<terminals::TerminalSide>(window);
        terminals::FaceSide faceSide(*terminalSide, faceServer); // live face records, face connections
        personnel::InstallEnrolment(terminalSide->machineList(), terminalSide->jobs()); // the editor's terminals
        personnel::InstallDeptTrees(window); // department trees and device groups
        personnel::InstallDeviceGroupEditor(window, terminalSide->registry()); // group editor, list by group
        auto *personnelPage = // the people and their transfers with the terminals
            personnel::InstallPersonnelPageWithTransfers(window, terminalSide->drivers());
        personnel::InstallRightsDialogs( // transfer, terminal rights and their copy on the grid's selection
            window, *personnelPage,
            [&terminalSide](int code, const std::set<int> &terminals, const terminals::PeopleSelection &people,
                            std::function<void()> then) {
                return terminals::RunPeopleBatchOn(*terminalSide, code, terminals, people, std::move(then));
            });
        personnel::InstallPeopleExcelCommands(window, longWorkProgress, {{}, {}, [personnelPage] { personnelPage->requeryPeople(); }});
        terminals::InstallUsbCommands(window, longWorkProgress, // records and people through a USB disk
                                      std::make_shared<terminals::usb::SystemRemovableDrives>(),
                                      [personnelPage] { personnelPage->requeryPeople(); });
        personnel::InstallSettingsPages( // parameters, departments, statuses and the other reference tables
            window, {[&window](bool checked) { window.setMinClose(checked); },
                     [&terminalSide] { terminalSide->drivers().RunBatchCommand(terminals::batch::UpdateStatusNames); }});
        attendance::installStatisticsCommand(window, longWorkProgress);
        attendance::installResultPages(window, longWorkProgress); // analysis pages: review, treatment, saving
        attendance::installGridReports(window, {.jobs = &longWorkProgress}); // printing and exporting the analysis grids
        attendance::installAttendanceReports(window, {.jobs = &longWorkProgress}); // the report menu's reports
        attendance::installGridLayouts(window); // the analysis grids' stored columns and column buttons
        attendance::installRecordsPage(window); // record query, export and import
        attendance::installDataPages(window, {.leaveReport = {.jobs = &longWorkProgress}});   // leave, punch corrections, text export, clean-up, logs
        // At exit (Closing set) the running long work stops before the database is backed up.
        hooks.stopServer = [previous = hooks.stopServer, &longWork] {
            core::runHook(previous);
            if (core::Closing)
                longWork.shutdown(kLongWorkShutdownMs);
        };

        if (const auto code = window.FormCreate()) {
            exitCode = *code;
        } else {
            terminals::TrafficLog::instance().applySettings(core::BaseSet);
            window.show();
            exitCode = exitSignals.received() ? 0 : app.exec(); // a signal during start-up ended it
        }

        terminalSide.reset(); // the terminal worker ends (bounded) before the server and the window go
        longWork.shutdown(kLongWorkShutdownMs);
        core::setOperatorUi(nullptr);
    }
    dataModule.Disconnect();
    terminals::SetProgramFaceServer(nullptr);
    return exitCode;
}
