#pragma once

#include "support/simterminal/SimHost.h"

#include <memory>

namespace apptest {

// The little data the screen audit shows: a company with a name of a common length, two
// departments, three people, a shift, the simulated terminal over TCP on 127.0.0.1 checked in the
// terminal list, a month of punches, the people found on the personnel grid and one statistics run
// over the month. Needs the started program.
class AuditData {
public:
    AuditData();
    ~AuditData();
    // False (with a gtest failure) when a step did not take.
    bool fill(class WiredProgram &program);

private:
    simterminal::SimHost m_host;
    std::shared_ptr<simterminal::SimTerminal> m_terminal;
};

} // namespace apptest
