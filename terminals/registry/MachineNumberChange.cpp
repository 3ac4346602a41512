/*
 * Checks and rewrites a terminal's machine number, which FingerClient.Clientid holds as decimal
 * text. The update does not look for another row with the same number, so MachineNumberTaken is
 * the check to make before StoreMachineNumber.
 */
#include "terminals/registry/MachineNumberChange.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

bool MachineNumberTaken(QSqlDatabase db, quint32 number)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from FingerClient where Clientid = :sid"));
    q.bindValue(QStringLiteral(":sid"), QString::number(number));
    // A failed query counts as taken: nothing is sent on a doubt.
    return !q.exec() || !q.next() || q.value(0).toInt() > 0;
}

bool StoreMachineNumber(QSqlDatabase db, int clientNumber, quint32 number, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update FingerClient set Clientid = :sid where ClientNumber = :cn"));
    q.bindValue(QStringLiteral(":sid"), QString::number(number));
    q.bindValue(QStringLiteral(":cn"), clientNumber);
    // The update succeeds even when no row has that terminal number; exec does not report how many
    // rows changed.
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace terminals
