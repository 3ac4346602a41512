#pragma once

#include "../SimulatedTerminalRig.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/link/TerminalSession.h"

namespace terminals {

// The main window in Chinese with the terminal commands installed, started up with the simulated
// gate terminal on 127.0.0.1 registered for the operator and listed on the terminal tab, shown.
class GateTerminalWindow : public testsupport::MainWindowTest, protected SimulatedTerminalRig {
protected:
    void SetUp() override;
    void TearDown() override;

    // What a fixture installs on the window besides the terminal commands, before the start-up.
    virtual void installMore() {}
    // The drivers' link options.
    virtual SessionOptions sessionOptions();
};

} // namespace terminals
