#pragma once

namespace core {
class MainFrame;
}

namespace personnel {

class TPeriodsPage;
class TShiftsPage;
class TStaffSchedulesPage;

struct SchedulingPages {
    TPeriodsPage *periods = nullptr;
    TShiftsPage *shifts = nullptr;
    TStaffSchedulesPage *staff = nullptr;
};

// Settings page 7 (S_ClassSet): periods, shifts and staff schedules in the frame's scheduling
// page control. Showing it reloads the periods and shifts and opens the staff schedules; a change
// of language reaches every sub-page.
SchedulingPages InstallSchedulingPages(core::MainFrame &window);

} // namespace personnel
