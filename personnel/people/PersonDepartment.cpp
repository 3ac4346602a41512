/*
 * Reads a stored person's name together with his department's name and root flag through one join.
 */
#include "personnel/people/PersonDepartment.h"

#include <QSqlQuery>

namespace personnel {

std::optional<PersonInDept> PersonAndDepartment(QSqlDatabase db, const QString &userid)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT u.Name, d.DeptName, d.SupDeptid FROM Userinfo u JOIN Dept d ON u.Deptid = d.Deptid WHERE u.Userid = ?"));
    q.addBindValue(userid);
    if (!q.exec() || !q.next())
        return std::nullopt;
    // A SupDeptid of 0 marks the root, and a NULL also reads as 0. Because of the inner join, a
    // person whose Deptid matches no Dept row, such as one at -1, gives none.
    return PersonInDept{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt() == 0};
}

} // namespace personnel
