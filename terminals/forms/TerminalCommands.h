#pragma once

namespace core {
class MainFrame;
}

namespace terminals {

class TerminalDrivers;
class TerminalJobRunner;

// The terminal tab's communication commands in the main window: reading new, all and queried
// records, synchronising the time, initialising and deleting the records of the checked
// terminals. Every command checks the operator's right when it runs (not only the ribbon's
// visibility). While a terminal job runs, the ribbon, the personnel grid, the terminal list and
// both trees are disabled.
void InstallTerminalCommands(core::MainFrame &window, TerminalDrivers &drivers, TerminalJobRunner &runner);

} // namespace terminals
