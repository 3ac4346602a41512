#pragma once

#include <QSqlDatabase>
#include <QString>

namespace terminals {

// The address a terminal was given by the network dialog, stored for its machine number.
bool StoreTerminalAddress(QSqlDatabase db, const QString &machineNo, const QString &ip);

} // namespace terminals
