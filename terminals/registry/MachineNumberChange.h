#pragma once

#include <QSqlDatabase>

namespace terminals {

// Whether a registered terminal already has the machine number (FingerClient.Clientid).
bool MachineNumberTaken(QSqlDatabase db, quint32 number);
// The terminal row with the terminal number takes the new machine number. False with the
// database's text in error when it refused.
bool StoreMachineNumber(QSqlDatabase db, int clientNumber, quint32 number, QString *error = nullptr);

} // namespace terminals
