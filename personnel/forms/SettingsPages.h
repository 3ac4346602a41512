#pragma once

#include "personnel/forms/scheduling/SchedulingPages.h"

#include <functional>

namespace core {
class MainFrame;
}

namespace personnel {

class TAttParamsPage;
class THolidayPage;
class TLeaveClassPage;
class TStatusPage;
class TWorkCodePage;
class TDepartmentsPage;
class TSystemParamsPage;

// Codes of the settings pages the personnel side places into the frame's settings slot.
namespace settingsPage {
inline constexpr int SystemParams = 0;
inline constexpr int AttendanceParams = 1;
inline constexpr int Departments = 2;
inline constexpr int Statuses = 3;
inline constexpr int LeaveClasses = 4;
inline constexpr int WorkCodes = 5;
inline constexpr int Holidays = 6;
inline constexpr int Scheduling = 7;
} // namespace settingsPage

struct SettingsPages {
    TSystemParamsPage *systemParams = nullptr;
    TAttParamsPage *attParams = nullptr;
    TDepartmentsPage *departments = nullptr;
    TStatusPage *statuses = nullptr;
    TLeaveClassPage *leaveClasses = nullptr;
    TWorkCodePage *workCodes = nullptr;
    THolidayPage *holidays = nullptr;
    SchedulingPages scheduling;
};

// The system tab's parameter and reference pages, each opened by its ribbon command (the frame
// checks the operator's right first). The terminal server is restarted and the scheduled download
// re-armed through the start-up hooks the terminal side sets.
struct SettingsPagesWiring {
    std::function<void(bool checked)> minCloseChanged; // the window's closing behaviour
    std::function<void()> sendStatusNames;             // the status names to the checked terminals
};
SettingsPages InstallSettingsPages(core::MainFrame &window, SettingsPagesWiring wiring = {});

} // namespace personnel
