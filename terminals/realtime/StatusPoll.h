#pragma once

#include "terminals/commands/CommandContext.h"

namespace terminals {

// The status poll (0x2F): 0 when it failed, 1 reached, 2 reached with the alarm bit (bit 1 of the
// first data byte) raised.
int ReadMachineStatus(const CommandContext &ctx);

} // namespace terminals
