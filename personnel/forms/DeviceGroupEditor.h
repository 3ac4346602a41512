#pragma once

class QComboBox;

namespace core {
class MainFrame;
}
namespace terminals {
class TerminalRegistryPanel;
}

namespace personnel {

// The device-group tree on the terminal tab: a click refills the terminal list with the
// operator's terminals of the group (the root: all of them); its popup (dxPopupMenu5) adds,
// renames, deletes and finds groups through TFrmDGroup, keeping the tree and the add panel's
// group combo in step. The combo is filled with the tree at start-up.
void InstallDeviceGroupEditor(core::MainFrame &window, terminals::TerminalRegistryPanel &registry);

} // namespace personnel
