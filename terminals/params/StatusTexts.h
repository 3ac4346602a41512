#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace terminals {

// The texts of statuses 0-15 from the table Status, in status order; a missing row or a failed
// query gives an empty text (where the names sent to terminals end).
QStringList ReadStatusTexts(QSqlDatabase db);

} // namespace terminals
