/*
 * Looks up the people the message dialog names, using bound queries on Userinfo, with Dept
 * left-joined for the department name.
 */
#include "terminals/commands/MessagePeople.h"

#include <QSqlQuery>
#include <QVariant>

namespace terminals {

bool PersonExists(QSqlDatabase db, const QString &userId)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from Userinfo where Userid = :id"));
    q.bindValue(QStringLiteral(":id"), userId);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

MessagePerson LookUpMessagePerson(QSqlDatabase db, const QString &userId)
{
    // Id "0" returns empty fields without running a query.
    if (userId == QLatin1String("0"))
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select Userinfo.Name, Dept.DeptName from Userinfo left join Dept on Userinfo.Deptid = Dept.Deptid "
                             "where Userinfo.Userid = :id"));
    q.bindValue(QStringLiteral(":id"), userId);
    if (!q.exec() || !q.next())
        return {};
    MessagePerson person{q.value(0).toString(), q.value(1).toString()};
    // A second matching row means the id is not unique, so both fields come back empty rather than
    // taking the first person.
    return q.next() ? MessagePerson{} : person;
}

} // namespace terminals
