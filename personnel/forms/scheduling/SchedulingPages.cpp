#include "personnel/forms/scheduling/SchedulingPages.h"

#include "core/database/DataModule.h"
#include "core/forms/MainFrame.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/SettingsPages.h"
#include "personnel/forms/scheduling/PeriodsPage.h"
#include "personnel/forms/scheduling/ShiftsPage.h"
#include "personnel/forms/scheduling/StaffSchedulesPage.h"

#include <QPointer>

namespace personnel {

namespace {

QSqlDatabase database()
{
    return core::DM ? core::DM->ADOConnection1() : QSqlDatabase();
}

namespace schedulingPage {
inline constexpr int Periods = 0;
inline constexpr int Shifts = 1;
inline constexpr int Staff = 2;
} // namespace schedulingPage

} // namespace

SchedulingPages InstallSchedulingPages(core::MainFrame &window)
{
    SchedulingPages pages;
    pages.periods = new TPeriodsPage(database);
    pages.shifts = new TShiftsPage(database);
    pages.staff = new TStaffSchedulesPage(database);
    window.registerPage({core::PageSlot::Scheduling, schedulingPage::Periods, pages.periods, [page = pages.periods] { page->load(); }, {}});
    window.registerPage({core::PageSlot::Scheduling, schedulingPage::Shifts, pages.shifts, [page = pages.shifts] { page->load(); }, {}});
    window.registerPage({core::PageSlot::Scheduling, schedulingPage::Staff, pages.staff, [page = pages.staff] { page->load(); }, {}});
    // The people list names each person's shift of today: a renamed shift shows there at once.
    QObject::connect(pages.shifts, &TShiftsPage::shiftsChanged, pages.staff, &TStaffSchedulesPage::refreshShiftNames);
    // The people being scheduled were chosen under the operator before; a hide, a show or a lock
    // keeps a temporary schedule being edited.
    core::startupHooks().endOperatorWork.push_back([page = QPointer<TStaffSchedulesPage>(pages.staff)] {
        if (page)
            page->closeForNewOperator();
    });
    window.registerPage({core::PageSlot::Settings, settingsPage::Scheduling, nullptr,
                         [&window, pages] {
                             pages.periods->load();
                             pages.shifts->load();
                             window.showPage(core::PageSlot::Scheduling, schedulingPage::Staff);
                         },
                         {{cmd::S_ClassSet, [&window] { window.showPage(core::PageSlot::Settings, settingsPage::Scheduling); }}}});
    // Every sub-page, shown or not, takes the new language.
    window.addLanguageStep(
        [shifts = QPointer<TShiftsPage>(pages.shifts), staff = QPointer<TStaffSchedulesPage>(pages.staff)] {
            if (shifts)
                shifts->retranslate();
            if (staff)
                staff->retranslate();
        });
    return pages;
}

} // namespace personnel
