#pragma once

#include "terminals/machine/MachineInfo.h"

#include <QString>

namespace terminals {

// Where a connection to the terminal is tried, for the messages that say it cannot be reached:
// "host:port" for a network or face terminal, "COM3" on a serial line; empty for the links that
// have no address of their own (USB, client mode).
QString TriedAddress(const TMachineInfo &machine);

// The "cannot be reached" text (Msg42) followed by the address tried: " cannot be reached
// (127.0.0.1:5010)".
QString UnreachableText(const QString &msg42, const TMachineInfo &machine);

} // namespace terminals
