#pragma once

#include "terminals/commands/MessageTable.h"

#include <memory>

namespace core {
class MainFrame;
}

namespace terminals {

class MachineListModel;
class TerminalDrivers;
class TerminalJobRunner;
class TerminalRealTime;
class TerminalRegistryPanel;
class TerminalWorker;

// The terminal side of the main window: the terminal list, one worker thread and its job runner
// shared by the terminal commands, real-time monitoring, the scheduled download and the terminal
// server, and their start-up and exit steps. It lives as long as the window; destroying it ends
// the worker (bounded) before the server and the window go.
class TerminalSide {
public:
    explicit TerminalSide(core::MainFrame &frame);
    ~TerminalSide();
    TerminalSide(const TerminalSide &) = delete;
    TerminalSide &operator=(const TerminalSide &) = delete;

    MachineListModel &machineList() { return *m_machineList; }
    TerminalDrivers &drivers() { return *m_drivers; }
    TerminalJobRunner &jobs() { return *m_jobs; }
    TerminalRegistryPanel &registry() { return *m_registry; }
    TerminalRealTime &realTime() { return *m_realTime; }
    TMemMessage &messageTable() { return m_messages; } // MemMessage, defined

private:
    std::unique_ptr<MachineListModel> m_machineList;
    std::unique_ptr<TerminalWorker> m_worker;
    std::unique_ptr<TerminalJobRunner> m_jobs;
    std::unique_ptr<TerminalRealTime> m_realTime;
    std::unique_ptr<TerminalDrivers> m_drivers;
    std::unique_ptr<TerminalRegistryPanel> m_registry;
    TMemMessage m_messages{QStringLiteral("MemMessage")};
};

} // namespace terminals
