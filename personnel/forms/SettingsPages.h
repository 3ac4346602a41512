#pragma once

#include <functional>

namespace core {
class MainFrame;
}

namespace personnel {

class TAttParamsPage;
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
} // namespace settingsPage

struct SettingsPages {
    TSystemParamsPage *systemParams = nullptr;
    TAttParamsPage *attParams = nullptr;
    TDepartmentsPage *departments = nullptr;
};

// The system tab's parameter and reference pages, each opened by its ribbon command (the frame
// checks the operator's right first). The terminal server is restarted and the scheduled download
// re-armed through the start-up hooks the terminal side sets. minCloseChanged: the window's
// closing behaviour follows the page's check box.
SettingsPages InstallSettingsPages(core::MainFrame &window, std::function<void(bool checked)> minCloseChanged = {});

} // namespace personnel
