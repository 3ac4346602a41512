#pragma once

#include <QSqlDatabase>

class QComboBox;

namespace personnel {

// The leave pickers' items (ReadLeaveClassChoices); each item keeps its class id as its data, so
// the chosen class never comes from the item's position.
void FillLeaveClassCombo(QComboBox *combo, QSqlDatabase db);

} // namespace personnel
