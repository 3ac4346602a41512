#pragma once

#include "terminals/discovery/DiscoveryFrames.h"

class QTreeWidget;

namespace terminals {

// The list of terminals a network search found (the terminal tab's and the setup wizard's): its
// fourteen columns, one row per reply in the order they came; each row keeps its reply's index.
void SetUpFoundTerminalsList(QTreeWidget *list);
void AddFoundTerminalRow(QTreeWidget *list, int index, const discovery::DiscoveredTerminal &terminal);
// The reply index of the selected row; -1 when no row is selected.
int SelectedFoundTerminal(const QTreeWidget *list);

} // namespace terminals
