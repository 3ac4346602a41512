#pragma once

#include "personnel/enrol/EnrolTerminals.h"

#include <functional>

class QComboBox;

namespace personnel {

// Fills a page's terminal list with the terminals fit for the use. Terminals whose model the list
// has not cached are asked for it first on the terminal worker (and the list keeps it); filled
// runs once the list is filled.
void FillTerminalCombo(QComboBox *combo, EnrolUse use, std::function<void()> filled);

} // namespace personnel
