#pragma once

// The program's long-lived objects and the wiring between the subsystems, shared by main.cpp and
// the tests that run the whole program: main.cpp keeps only the process (the application object,
// the single-instance guard, the exit code).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace core {
class OperatorUi;
class TFrmMain;
} // namespace core

namespace platform {
class AbstractMemTable;
}

namespace terminals {
class IFaceServer;
namespace usb {
class IRemovableDrives;
}
} // namespace terminals

namespace app {

// What a test puts in place of a device or of the operator; empty: the program's own.
struct ProgramSeams {
    terminals::IFaceServer *faceServer = nullptr;                 // the build's unavailable face server
    std::shared_ptr<terminals::usb::IRemovableDrives> drives = {}; // the system's removable drives
    core::OperatorUi *operatorUi = nullptr;                       // message boxes and progress window on the main window
    std::function<void()> longWorkGate = {};                      // run on the long-work worker before each job
};

// Creates the data module, the long-work runner, the main window and every subsystem's pages,
// commands and hooks. Destroying it ends the terminal worker and the long work (bounded) before
// the window and the database connection go.
class ProgramAssembly {
public:
    explicit ProgramAssembly(const ProgramSeams &seams = {});
    ~ProgramAssembly();
    ProgramAssembly(const ProgramAssembly &) = delete;
    ProgramAssembly &operator=(const ProgramAssembly &) = delete;

    // The creation sequence; an exit code means: end without showing the window. Without one the
    // window is shown.
    std::optional<int> start();
    core::TFrmMain &window();
    // Every memory table of the program: the calculation's and the terminal messages'.
    std::vector<platform::AbstractMemTable *> memoryTables();

private:
    struct Wired;
    struct Devices;
    std::unique_ptr<Devices> m_devices;
    std::unique_ptr<Wired> m_wired;
};

} // namespace app
