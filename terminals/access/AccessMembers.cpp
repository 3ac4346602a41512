/*
 * Lists and regroups door-access people, always restricted to the caller's department ids. Those
 * ids are put into the SQL text as a parenthesized list built from integers, while group and user
 * ids are bound as parameters. ListAccessPeople selects the people inside or outside one group.
 * MoveToAccessGroup updates several people in one transaction that is rolled back at the first
 * failed update.
 */
#include "terminals/access/AccessMembers.h"

#include "core/database/Dialect.h"
#include "terminals/access/AccessTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace terminals {

namespace {

// "(1,4,7)" from the operator's department ids; "(NULL)" matches nobody.
QString idList(const std::vector<int> &ids)
{
    // Built only from ints, so the list can be joined into the SQL text without quoting.
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return QLatin1Char('(') + (parts.isEmpty() ? QStringLiteral("NULL") : parts.join(QLatin1Char(','))) + QLatin1Char(')');
}

} // namespace

std::vector<AccessPerson> ListAccessPeople(QSqlDatabase db, const std::vector<int> &deptIds, int group, bool members,
                                           QString *error)
{
    std::vector<AccessPerson> people;
    QSqlQuery q(db);
    // The LEFT JOIN keeps people whose department row is missing; their deptName then reads as
    // empty.
    q.prepare(QStringLiteral("SELECT u.Userid, u.Name, u.Groupid, d.DeptName FROM Userinfo u "
                             "LEFT JOIN Dept d ON d.Deptid = u.Deptid WHERE u.Deptid IN ")
              + idList(deptIds) + (members ? QStringLiteral(" AND u.Groupid = ?") : QStringLiteral(" AND u.Groupid <> ?"))
              + QStringLiteral(" ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("u.Userid")));
    q.addBindValue(group);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return people;
    }
    while (q.next())
        people.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()});
    return people;
}

int GroupAfterRemoval(int group)
{
    // E.g. group 0 gives 1, while groups 1 and 5 both give 0.
    return group == access::kClosedGroup ? access::kOpenGroup : access::kClosedGroup;
}

bool MoveToAccessGroup(QSqlDatabase db, const QStringList &userids, int group, const std::vector<int> &deptIds,
                       QString *error)
{
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // A user id outside the departments updates no row and raises no error.
    q.prepare(QStringLiteral("UPDATE Userinfo SET Groupid = ? WHERE Userid = ? AND Deptid IN ") + idList(deptIds));
    for (const QString &id : userids) {
        q.addBindValue(group);
        q.addBindValue(id);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            db.rollback();
            return false;
        }
    }
    // Success also needs the commit to go through.
    return db.commit();
}

} // namespace terminals
