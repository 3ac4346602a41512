#include "personnel/people/PersonDepartment.h"

#include <QSqlQuery>

namespace personnel {

std::optional<QString> DepartmentOfPerson(QSqlDatabase db, const QString &userid)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT d.DeptName FROM Userinfo u JOIN Dept d ON u.Deptid = d.Deptid WHERE u.Userid = ?"));
    q.addBindValue(userid);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

} // namespace personnel
