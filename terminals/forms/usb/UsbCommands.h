#pragma once

#include <functional>
#include <memory>

namespace core {
class JobProgressWindow;
class MainFrame;
}

namespace terminals::usb {
class IRemovableDrives;
}

namespace terminals {

// The terminal tab's USB-disk group: the drive box (filled from the drives, and again each time
// the terminal tab is shown), reading records from the disk, restoring people from it and backing
// them up to it. The transfers run as jobs on `jobs` with their own connection and the progress
// window; each command checks the operator's right. peopleRestored runs after a restore (the
// personnel views read the people again).
void InstallUsbCommands(core::MainFrame &window, core::JobProgressWindow &jobs,
                        std::shared_ptr<usb::IRemovableDrives> drives, std::function<void()> peopleRestored = {});

} // namespace terminals
