/*
 * Stores a terminal's IP address on the FingerClient row chosen by its machine number text. When
 * no row has that number, the update still succeeds and nothing changes.
 */
#include "terminals/registry/TerminalAddress.h"

#include <QSqlError>
#include <QSqlQuery>

namespace terminals {

bool StoreTerminalAddress(QSqlDatabase db, const QString &machineNo, const QString &ip, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update FingerClient set IPAddress = :IPAddress where Clientid = :Clientid"));
    q.bindValue(QStringLiteral(":IPAddress"), ip);
    q.bindValue(QStringLiteral(":Clientid"), machineNo);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace terminals
