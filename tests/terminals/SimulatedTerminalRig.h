#pragma once

#include "support/simterminal/SimHost.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"
#include "terminals/worker/TerminalWorker.h"

#include <memory>

namespace terminals {

// What a drivers test stands on: a simulated terminal and its host, the terminal list, the worker
// with its job runner, and the drivers once the fixture has made them. Mixed into a fixture after
// its base class, so that it goes before a window that base holds.
struct SimulatedTerminalRig {
    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *simServer = nullptr;
    MachineListModel list;
    TerminalWorker worker;
    TerminalJobRunner runner{worker};
    std::unique_ptr<TerminalDrivers> drivers;
};

} // namespace terminals
