#pragma once

#include <QSqlDatabase>
#include <QString>

namespace terminals {

// The address a terminal was given by the network dialog, stored for its machine number.
// False with the database's text in error when it refused.
bool StoreTerminalAddress(QSqlDatabase db, const QString &machineNo, const QString &ip, QString *error = nullptr);

} // namespace terminals
