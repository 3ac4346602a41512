#pragma once

#include "terminals/commands/CommandContext.h"

#include <functional>

class QWidget;

namespace terminals {

class TerminalDrivers;

// Runs work on the link a single-terminal command left open and waits for it with the dialog
// disabled and a busy cursor; the dialog's events keep being handled. False when the work could
// not be posted or returned false.
bool CallOpenTerminal(TerminalDrivers &drivers, QWidget *dialog, std::function<bool(const CommandContext &ctx)> work);

// The launcher of a dialog on an open link: while show runs OpRunning is set; afterwards (also when
// show throws) the link is closed and OpRunning cleared.
void ShowOnOpenTerminal(TerminalDrivers &drivers, const std::function<void()> &show);

} // namespace terminals
