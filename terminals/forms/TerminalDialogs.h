#pragma once

#include "terminals/forms/TerminalMenuLaunchers.h"

class QMenu;

namespace core {
class MainFrame;
}

namespace terminals {

class MachineListModel;
class TerminalDrivers;

// The terminal list's popup menu `dxPopupMenu1` (states worked out for the clicked row each time
// it opens), its double click, and the parameter and bell dialogs of the ribbon (S_Set,
// S_SetRing), and the launchers of the other popup items. machineNumber: the terminal server's
// part in a machine number change. Returns the menu.
QMenu *InstallTerminalDialogs(core::MainFrame &frame, MachineListModel &list, TerminalDrivers &drivers,
                              MachineNumberHooks machineNumber = {});

} // namespace terminals
