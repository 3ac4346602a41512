#pragma once

#include <QtGlobal>
#include <functional>

namespace core {
class MainFrame;
}

namespace terminals {

class MachineListModel;
class TerminalDrivers;

// The terminal server's part in a machine number change: before the number is sent, and after
// (written or not).
struct MachineNumberHooks {
    std::function<void(quint32 oldNumber, quint32 newNumber)> before;
    std::function<void(quint32 oldNumber, quint32 newNumber, bool written)> after;
};

// What the launchers of the terminal list's popup items work with.
struct LauncherContext {
    core::MainFrame &frame;
    MachineListModel &list;
    TerminalDrivers &drivers;
    MachineNumberHooks machineNumber;
};

// The popup items of the selected row (single-terminal codes 4, 6-11). Each checks the operator's
// input first, then connects the terminal (RunSingleCommand), shows its dialog on the open link and
// closes the link afterwards.
void S_updateverClick(const LauncherContext &c, int row);
void S_MessageClick(const LauncherContext &c, int row);
void S_switchstatusClick(const LauncherContext &c, int row);
void MachineNumberClick(const LauncherContext &c, int row);   // dxbrbtn1
void ManagementCardsClick(const LauncherContext &c, int row); // dxbrbtn2
void PhotosClick(const LauncherContext &c, int row);          // dxbrlrgbtn1
void MobileNetworkClick(const LauncherContext &c, int row);   // dxbrbtn4

} // namespace terminals
