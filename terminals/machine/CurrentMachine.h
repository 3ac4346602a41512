#pragma once

#include "terminals/machine/MachineInfo.h"

#include <QString>

namespace terminals {

// The terminal the user-interface thread is talking to, filled by LoadMachineFromRow. Jobs for the
// terminal worker take a copy of it when they are posted; command functions receive their terminal
// explicitly and never read these.
extern TMachineInfo CurMachine;
// CurMachine's terminal number as text: what record storage writes to Checkinout.Sensorid.
extern QString CurClientNumber;

} // namespace terminals
