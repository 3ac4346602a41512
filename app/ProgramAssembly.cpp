#include "app/ProgramAssembly.h"

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/SchedulePreviewRows.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/data/DataPages.h"
#include "attendance/forms/records/RecordsPage.h"
#include "attendance/forms/report/AttendanceReports.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "attendance/forms/results/ResultPages.h"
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
#include "core/settings/BaseSet.h"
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
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/face/FaceControl.h"
#include "terminals/face/UnavailableFaceServer.h"
#include "terminals/forms/FaceSide.h"
#include "terminals/forms/PeopleBatchOnTerminals.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/forms/usb/UsbCommands.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/AllTerminalsChecklist.h"
#include "terminals/params/StatusList.h"
#include "terminals/usb/RemovableDrives.h"

namespace app {

namespace {

// How long the exit waits for long work (a statistics run) to end at its next item.
constexpr int kLongWorkShutdownMs = 5000;

} // namespace

// What lives as long as the program: the face server, the data module and the calculation's tables.
struct ProgramAssembly::Devices {
    terminals::UnavailableFaceServer unavailableFaceServer; // this build has no face-terminal server
    terminals::IFaceServer *faceServer = &unavailableFaceServer;
    core::TDM dataModule;
    attendance::CalcTables calcTables;
};

// The window and what hangs on it.
struct ProgramAssembly::Wired {
    // Long work (the statistics run) goes to one worker thread with its own connection.
    core::JobRunner longWork;
    core::JobProgressWindow longWorkProgress{longWork};
    core::TFrmMain window;
    std::unique_ptr<core::FormsOperatorUi> operatorUi;
    std::unique_ptr<terminals::TerminalSide> terminalSide;
    std::unique_ptr<terminals::FaceSide> faceSide;

    ~Wired()
    {
        terminalSide.reset(); // the terminal worker ends (bounded) before the server and the window go
        longWork.shutdown(kLongWorkShutdownMs);
        if (operatorUi)
            core::setOperatorUi(nullptr);
    }
};

ProgramAssembly::ProgramAssembly(const ProgramSeams &seams)
{
    core::StartupHooks &hooks = core::startupHooks();
    hooks.initCodeTables = [] { codepage::InitCodeTables(); };
    hooks.loadStatusTable = [] { terminals::LoadStatusTable(); };
    hooks.loadBasePara = [] { personnel::LoadBasePara(); };
    // The first start runs the setup wizard; leaving it early ends the program.
    hooks.runSetupWizard = [](const QString &language) { return personnel::RunSetupWizard(language); };
    personnel::setSchedulePreview(attendance::PreviewSchedule); // the staff-schedule view shows the engine's plan
    core::setTerminalChecklistFactory([] { return std::make_unique<terminals::AllTerminalsChecklist>(); });
    core::setDepartmentChecklistFactory([] { return std::make_unique<personnel::DeptTreeChecklist>(); });

    m_devices = std::make_unique<Devices>();
    if (seams.faceServer)
        m_devices->faceServer = seams.faceServer;
    terminals::IFaceServer &faceServer = *m_devices->faceServer;
    terminals::SetProgramFaceServer(&faceServer);
    hooks.startFaceControl = [&faceServer](int port) { terminals::StartFaceControl(faceServer, port); };
    hooks.stopFaceControl = [&faceServer] { terminals::StopFaceControl(faceServer); };
    m_devices->dataModule.setLangText(core::GetLangText);

    m_wired = std::make_unique<Wired>();
    core::TFrmMain &window = m_wired->window;
    core::JobProgressWindow &longWorkProgress = m_wired->longWorkProgress;
    if (seams.longWorkGate)
        m_wired->longWork.setBeforeEachJob(seams.longWorkGate);
    if (seams.operatorUi) {
        core::setOperatorUi(seams.operatorUi);
    } else {
        m_wired->operatorUi = std::make_unique<core::FormsOperatorUi>(&window);
        core::setOperatorUi(m_wired->operatorUi.get());
    }

    // Each subsystem places its pages and binds its commands.
    core::InstallLoginAndRights(window); // login, lock, rights, operator pages
    core::InstallDatabaseCommands(window); // database page, backup and restore
    core::InstallHelpCommands(window);     // help, about, the update check
    m_wired->terminalSide = std::make_unique<terminals::TerminalSide>(window);
    terminals::TerminalSide &terminalSide = *m_wired->terminalSide;
    m_wired->faceSide = std::make_unique<terminals::FaceSide>(terminalSide, faceServer); // live face records, face connections
    personnel::InstallEnrolment(terminalSide.machineList(), terminalSide.jobs()); // the editor's terminals
    // Department trees and device groups; the trees go to the pages that show them.
    personnel::MainDeptTrees &deptTrees = personnel::InstallDeptTrees(window);
    personnel::InstallDeviceGroupEditor(window, terminalSide.registry()); // group editor, list by group
    auto *personnelPage = // the people and their transfers with the terminals
        personnel::InstallPersonnelPageWithTransfers(window, terminalSide.drivers());
    personnel::InstallRightsDialogs( // transfer, terminal rights and their copy on the grid's selection
        window, *personnelPage,
        [&terminalSide](int code, const std::set<int> &terminals, const terminals::PeopleSelection &people,
                        std::function<void()> then) {
            return terminals::RunPeopleBatchOn(terminalSide, code, terminals, people, std::move(then));
        });
    personnel::InstallPeopleExcelCommands(window, longWorkProgress, {{}, {}, [personnelPage] { personnelPage->requeryPeople(); }});
    std::shared_ptr<terminals::usb::IRemovableDrives> drives = seams.drives;
    if (!drives)
        drives = std::make_shared<terminals::usb::SystemRemovableDrives>();
    terminals::InstallUsbCommands(window, longWorkProgress, std::move(drives), // records and people through a USB disk
                                  [personnelPage] { personnelPage->requeryPeople(); });
    personnel::InstallSettingsPages( // parameters, departments, statuses and the other reference tables
        window, {[&window](bool checked) { window.setMinClose(checked); },
                 [&terminalSide] { terminalSide.drivers().RunBatchCommand(terminals::batch::UpdateStatusNames); }});
    attendance::CalcTables &calcTables = m_devices->calcTables; // what the statistics run leaves for its pages
    // The analysis grids' stored columns, which the statistics and analysis pages hand their grids.
    attendance::GridLayouts &gridLayouts = attendance::InstallGridLayouts(window);
    attendance::InstallStatisticsCommand(window, longWorkProgress, calcTables,
                                         {.deptTrees = &deptTrees, .gridLayouts = &gridLayouts});
    // Analysis pages: review, treatment, saving.
    attendance::InstallResultPages(window, longWorkProgress, calcTables, &deptTrees, &gridLayouts);
    attendance::InstallGridReports(window, {.jobs = &longWorkProgress}); // printing and exporting the analysis grids
    attendance::InstallAttendanceReports(window, calcTables, {.jobs = &longWorkProgress}); // the report menu's reports
    attendance::InstallRecordsPage(window, deptTrees); // record query, export and import
    // Leave, punch corrections, text export, clean-up, logs.
    attendance::InstallDataPages(window, deptTrees, {.leaveReport = {.jobs = &longWorkProgress}});
    // At exit (Closing set) the running long work stops before the database is backed up.
    hooks.stopServer = [previous = hooks.stopServer, &longWork = m_wired->longWork] {
        core::runHook(previous);
        if (core::Closing)
            longWork.shutdown(kLongWorkShutdownMs);
    };
}

ProgramAssembly::~ProgramAssembly()
{
    m_wired.reset();
    m_devices->dataModule.Disconnect();
    terminals::SetProgramFaceServer(nullptr);
}

std::optional<int> ProgramAssembly::start()
{
    if (const auto code = m_wired->window.FormCreate())
        return code;
    terminals::TrafficLog::instance().applySettings(core::BaseSet);
    m_wired->window.show();
    return std::nullopt;
}

core::TFrmMain &ProgramAssembly::window()
{
    return m_wired->window;
}

std::vector<platform::AbstractMemTable *> ProgramAssembly::memoryTables()
{
    std::vector<platform::AbstractMemTable *> tables = m_devices->calcTables.all();
    tables.push_back(&m_wired->terminalSide->messageTable());
    return tables;
}

} // namespace app
