/*
 * Builds the rights tree for a person: every device group, then the scope's terminals within each
 * group, with the terminals on which the person holds any right marked.
 */
#include "personnel/rights/RightsTree.h"

#include <QSqlQuery>
#include <QVariant>
#include <set>

namespace personnel {

std::vector<RightsGroup> LoadRightsTree(QSqlDatabase db, const OperatorScope &scope, const QString &userid)
{
    std::vector<RightsGroup> groups;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT devicegroupid, devicegroupname FROM DeviceGroup ORDER BY devicegroupid")))
        return groups;
    while (q.next())
        groups.push_back({q.value(0).toInt(), q.value(1).toString(), {}});

    std::set<int> held;
    if (!userid.isEmpty()) {
        // Held terminals are read across all terminals, not just the scope's; only those that
        // appear in the tree are used.
        q.prepare(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = ?"));
        q.addBindValue(userid);
        if (q.exec())
            while (q.next())
                held.insert(q.value(0).toInt());
    }

    // One prepared query serves every group, rebinding the group id as FloorID on each pass.
    q.prepare(QStringLiteral("SELECT ClientNumber, ClientName FROM FingerClient WHERE FloorID = ? AND ClientNumber IN ")
              + IntegerList(scope.terminals) + QStringLiteral(" ORDER BY ClientNumber"));
    for (RightsGroup &group : groups) {
        q.addBindValue(group.groupId);
        // A group whose query fails keeps an empty terminal list but stays in the tree.
        if (!q.exec())
            continue;
        while (q.next()) {
            const int number = q.value(0).toInt();
            // Terminal 5 named "Gate" becomes "5[Gate]".
            group.terminals.push_back({number, QString::number(number) + QLatin1Char('[') + q.value(1).toString() + QLatin1Char(']'),
                                       held.count(number) > 0});
        }
    }
    return groups;
}

} // namespace personnel
