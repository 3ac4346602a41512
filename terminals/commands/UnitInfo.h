#pragma once

#include "terminals/commands/CommandContext.h"
#include "terminals/machine/MachineInfo.h"

namespace terminals {

// What the terminal information dialog shows: the counts (0x3C), the firmware text (bytes 0-7 of
// parameter page 0x30) and the serial number (0x24). The reads stop at the first failure; what
// was read before stays. A face terminal answers users, templates, records, firmware and serial
// in one read (face set): it keeps no password, card or new-record counts.
struct UnitInfo {
    TCountInfo counts;
    bool face = false;
    bool countsRead = false;
    bool firmwareRead = false;
    bool serialRead = false;
    bool complete() const { return countsRead && firmwareRead && serialRead; }
};
UnitInfo ReadUnitInfo(const CommandContext &ctx);

} // namespace terminals
