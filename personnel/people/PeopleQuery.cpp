/*
 * Builds SQL conditions for personnel lists: a department IN list from integers, the operator's
 * department ids parsed from text, and the search bar's texts added as bound conditions.
 */
#include "personnel/people/PeopleQuery.h"

#include <QStringList>

namespace personnel {

QString DeptCondition(const QList<int> &deptIds)
{
    QStringList ids;
    for (int id : deptIds)
        ids << QString::number(id);
    if (ids.isEmpty())
        ids << QStringLiteral("0"); // no person belongs to department 0
    return QStringLiteral("Deptid IN (%1)").arg(ids.join(QLatin1Char(',')));
}

QList<int> OperatorDeptIds(const QString &deptList, bool withLeavingStaff)
{
    QList<int> ids;
    // " 2,x,2,,5" gives 2, 5: pieces that are not numbers and repeated ids are dropped, and the
    // first order is kept.
    for (const QString &piece : deptList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = piece.trimmed().toInt(&ok);
        if (ok && !ids.contains(id))
            ids << id;
    }
    // -1 is added at most once, even when the list already names it.
    if (withLeavingStaff && !ids.contains(-1))
        ids << -1;
    return ids;
}

SqlCondition PeopleSearchCondition(const QList<int> &deptIds, const PeopleSearch &search)
{
    // Every search text is added with AND after the department list, so the condition always
    // starts with Deptid IN.
    SqlCondition c{DeptCondition(deptIds), {}};
    const QString userCode = search.userCode.trimmed();
    const QString name = search.name.trimmed();
    const QString terminal = search.terminalNumber.trimmed();
    if (!userCode.isEmpty()) {
        c.sql += QStringLiteral(" AND UserCode = :UserCode");
        c.binds.append({QStringLiteral(":UserCode"), userCode});
    }
    if (!name.isEmpty()) {
        c.sql += QStringLiteral(" AND Name LIKE :Name");
        // "Li" is bound as "%Li%", which matches the text anywhere in the name.
        c.binds.append({QStringLiteral(":Name"), QLatin1Char('%') + name + QLatin1Char('%')});
    }
    if (!terminal.isEmpty()) {
        bool ok = false;
        const int number = terminal.toInt(&ok);
        c.sql += QStringLiteral(" AND Userid IN (SELECT Userid FROM UserPower WHERE ClientNumber = :ClientNumber)");
        // "A3" fails toInt, so -1 is bound instead.
        c.binds.append({QStringLiteral(":ClientNumber"), ok ? number : -1});
    }
    return c;
}

} // namespace personnel
