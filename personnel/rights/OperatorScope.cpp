/*
 * Builds an operator's scope from his department list and his OpClient terminal rows, and answers
 * whether a person falls within its departments. IntegerList renders sets of ids as SQL IN lists.
 */
#include "personnel/rights/OperatorScope.h"

#include "personnel/people/PeopleQuery.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace personnel {

OperatorScope OperatorScope::of(QSqlDatabase db, int operatorId, const QString &deptList)
{
    OperatorScope scope;
    scope.operatorId = operatorId;
    for (int id : OperatorDeptIds(deptList, false))
        scope.departments.insert(id);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ClientNumber FROM OpClient WHERE OPid = ?"));
    q.addBindValue(operatorId);
    // A failed query leaves terminals empty, which limits every terminal-scoped statement to no
    // terminals at all.
    if (q.exec())
        while (q.next())
            scope.terminals.insert(q.value(0).toInt());
    return scope;
}

bool OperatorScope::hasPerson(QSqlDatabase db, const QString &userid) const
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Deptid FROM Userinfo WHERE Userid = ?"));
    q.addBindValue(userid);
    // False when the person is missing or the query fails.
    return q.exec() && q.next() && departments.count(q.value(0).toInt());
}

QString IntegerList(const std::set<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    // Ids come out ascending from the set, so {7,1,4} gives "(1,4,7)". An empty set gives
    // "(NULL)", which matches no row.
    return QLatin1Char('(') + (parts.isEmpty() ? QStringLiteral("NULL") : parts.join(QLatin1Char(','))) + QLatin1Char(')');
}

} // namespace personnel
