#include "terminals/registry/TerminalAddress.h"

#include <QSqlQuery>

namespace terminals {

bool StoreTerminalAddress(QSqlDatabase db, const QString &machineNo, const QString &ip)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update FingerClient set IPAddress = :IPAddress where Clientid = :Clientid"));
    q.bindValue(QStringLiteral(":IPAddress"), ip);
    q.bindValue(QStringLiteral(":Clientid"), machineNo);
    return q.exec();
}

} // namespace terminals
