/*
 * Builds the system tab's settings pages and registers each with the frame's settings slot under
 * its page code, together with a step run when the page is shown and a ribbon command that opens
 * it. The system-parameters page reaches everything outside itself through a set of callbacks
 * filled in here. Those callbacks cover the settings file, the server restart, download
 * scheduling, the folder chooser and the time-zone panel. The start-up hooks are looked up inside
 * each callback when it runs, so hooks that the terminal side sets later still take effect. The
 * status page takes the frame's terminal list panel into its own holder each time it is shown.
 */
#include "personnel/forms/SettingsPages.h"

#include "core/database/DataModule.h"
#include "core/forms/FileChooser.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/BaseSet.h"
#include "core/startup/StartupHooks.h"
#include "core/timezone/TimeZones.h"
#include "personnel/forms/AttParamsPage.h"
#include "personnel/forms/DepartmentsPage.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/ReferencePages.h"
#include "personnel/forms/SystemParamsPage.h"
#include "platform/AppPaths.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLayout>
#include <QPointer>
#include <QSignalBlocker>

namespace personnel {

namespace {

// Gives every page the data module's connection, or an invalid default connection while no data
// module exists.
QSqlDatabase database()
{
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

// The add-terminal panel's time-zone box follows the setting.
void showTimeZoneBox(const core::TerminalListPanel &panel, int timezoneOn)
{
    // Only the value 1 shows the box. For any other value the list is left as it was. The blocker
    // stops the clear and refill from emitting selection changes. With no current zone, or none
    // matching by display name, the index is -1 and nothing is selected.
    panel.timeZoneBox->setVisible(timezoneOn == 1);
    if (timezoneOn != 1)
        return;
    const core::TTimeZones zones;
    const QSignalBlocker blocker(panel.timeZone);
    panel.timeZone->clear();
    panel.timeZone->addItems(zones.displayNames());
    panel.timeZone->setCurrentIndex(zones.CurrentZone() ? panel.timeZone->findText(zones.CurrentZone()->Display) : -1);
}

// Captures the window by reference, so the window must outlive the binding. The code picks which
// page of the settings slot is shown.
core::CommandBinding opens(core::MainFrame &window, const QString &command, int code)
{
    return {command, [&window, code] { window.showPage(core::PageSlot::Settings, code); }};
}

} // namespace

// The order matters: the system-parameters page must exist before the start-up hook below captures
// it. The wiring callbacks are moved out of the argument, so each one is handed to exactly one
// page.
SettingsPages InstallSettingsPages(core::MainFrame &window, SettingsPagesWiring wiring)
{
    SettingsPages pages;

    SystemParamsEnv env;
    env.ini = &window.attIni();
    env.database = database;
    env.restartServer = [] {
        // Every connection goes; the server listens again on the new port when client-mode
        // terminals exist.
        const core::StartupHooks &hooks = core::startupHooks();
        core::runHook(hooks.stopServer);
        core::runHook(hooks.startServerIfNeeded);
    };
    env.scheduleNextDownload = [] { core::runHook(core::startupHooks().scheduleNextDownload); };
    // The init-capture copies the panel structure as it is at install time, and the callback uses
    // that copy from then on.
    env.timezoneChanged = [panel = window.terminalListPanel()](int timezoneOn) { showTimeZoneBox(panel, timezoneOn); };
    env.minCloseChanged = std::move(wiring.minCloseChanged);
    env.programFolder = [] { return platform::AppPath(); };
    // The chooser is parented to the frame's widget and only allows folders. Its title comes from
    // the language texts, falling back to the given default.
    env.chooseFolder = [&window](const QString &start) {
        core::FileChoice choice;
        choice.parent = window.frameWidget();
        choice.folder = start;
        choice.folderOnly = true;
        choice.title = core::GetLangText("Resource", "SelectDir", "请选择");
        return core::ChooseFile(choice);
    };
    pages.systemParams = new TSystemParamsPage(std::move(env));
    // Each showing of the window refills the custom-field list and orders the export's rows.
    core::startupHooks().listCustomFields = [page = pages.systemParams] {
        page->listCustomFields();
        page->orderExportRows(core::BaseSet.ExportOrder);
    };
    window.registerPage({core::PageSlot::Settings, settingsPage::SystemParams, pages.systemParams,
                         [page = pages.systemParams] { page->load(); },
                         {opens(window, cmd::S_SystemPara, settingsPage::SystemParams)}});

    pages.attParams = new TAttParamsPage(database);
    window.registerPage({core::PageSlot::Settings, settingsPage::AttendanceParams, pages.attParams,
                         [page = pages.attParams] { page->ShowAttendanceParams(); },
                         {opens(window, cmd::S_AttPara, settingsPage::AttendanceParams)}});
    // Through the QPointer, the language step does nothing once the page has been destroyed.
    window.addLanguageStep([page = QPointer<TAttParamsPage>(pages.attParams)] {
        if (page)
            page->showItemNames();
    });

    pages.departments = new TDepartmentsPage(database);
    window.registerPage({core::PageSlot::Settings, settingsPage::Departments, pages.departments,
                         [page = pages.departments] { page->load(); },
                         {opens(window, cmd::S_Dept, settingsPage::Departments)}});

    pages.statuses = new TStatusPage(database, std::move(wiring.sendStatusNames));
    window.registerPage({core::PageSlot::Settings, settingsPage::Statuses, pages.statuses,
                         [page = pages.statuses, terminals = window.terminalListPanel().panel] {
                             if (terminals && terminals->parentWidget() != page->pnl2) {
                                 page->pnl2->layout()->addWidget(terminals); // the names go to its checked terminals
                                 terminals->show();
                             }
                             page->load();
                         },
                         {opens(window, cmd::S_Status, settingsPage::Statuses)}});
    pages.leaveClasses = new TLeaveClassPage(database);
    window.registerPage({core::PageSlot::Settings, settingsPage::LeaveClasses, pages.leaveClasses,
                         [page = pages.leaveClasses] { page->load(); }, {opens(window, cmd::S_LeaveClass, settingsPage::LeaveClasses)}});
    pages.workCodes = new TWorkCodePage(database);
    window.registerPage({core::PageSlot::Settings, settingsPage::WorkCodes, pages.workCodes, [page = pages.workCodes] { page->load(); },
                         {opens(window, cmd::S_WorkCode, settingsPage::WorkCodes)}});
    pages.holidays = new THolidayPage(database);
    window.registerPage({core::PageSlot::Settings, settingsPage::Holidays, pages.holidays, [page = pages.holidays] { page->load(); },
                         {opens(window, cmd::S_Holiday, settingsPage::Holidays)}});
    // The scheduling pages are installed last, by their own installer.
    pages.scheduling = InstallSchedulingPages(window);
    return pages;
}

} // namespace personnel
