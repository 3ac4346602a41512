#pragma once

namespace core {
class MainFrame;
}

namespace terminals {
class TerminalDrivers;
}

namespace personnel {

class PersonnelPage;

// The personnel tab with its people transfers running as terminal batches over the checked
// terminals (a deletion's rights snapshot decides who counts on which terminal); the grid is read
// again when a backup, template download or deletion has ended.
PersonnelPage *InstallPersonnelPageWithTransfers(core::MainFrame &window, terminals::TerminalDrivers &drivers);

} // namespace personnel
