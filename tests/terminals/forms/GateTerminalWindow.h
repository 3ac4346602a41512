#pragma once

#include "support/forms/MainWindowTest.h"
#include "support/simterminal/SimHost.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <memory>

namespace terminals {

// The main window in Chinese with the terminal commands installed, started up with the simulated
// gate terminal on 127.0.0.1 registered for the operator and listed on the terminal tab, shown.
class GateTerminalWindow : public testsupport::MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a fixture installs on the window besides the terminal commands, before the start-up.
    virtual void installMore() {}
    // The drivers' link options.
    virtual SessionOptions sessionOptions();

    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *server = nullptr;
    MachineListModel list;
    TerminalWorker worker;
    TerminalJobRunner runner{worker};
    std::unique_ptr<TerminalDrivers> drivers;
};

} // namespace terminals
