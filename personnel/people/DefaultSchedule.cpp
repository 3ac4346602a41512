/*
 * Writes one Usershift row that gives a person the lowest-numbered default shift.
 */
#include "personnel/people/DefaultSchedule.h"

#include "core/database/Dialect.h"

#include <QSqlQuery>

namespace personnel {

bool AssignDefaultSchedule(QSqlDatabase db, const QString &userid, const QDate &today)
{
    QSqlQuery q(db);
    // If several shifts are marked default, ordering by Schid makes the lowest one the one used.
    q.prepare("SELECT Schid FROM Schedule WHERE IsDefault = :IsDefault ORDER BY Schid");
    core::bindBool(q, ":IsDefault", true);
    if (!q.exec())
        return false;
    // No default shift counts as success, with nothing written.
    if (!q.next())
        return true;
    const int schid = q.value(0).toInt();
    // Releases the select before the insert on the same connection.
    q.finish();

    const core::Dialect dialect = core::Dialect::of(db);
    QSqlQuery insert(db);
    insert.prepare(dialect.insertIgnore("Usershift", {"Userid", "Schid", "BeginDate", "EndDate"}));
    insert.bindValue(":Userid", userid);
    insert.bindValue(":Schid", schid);
    core::bindDateText(insert, ":BeginDate", core::DbDateText::fromDate(QDate(2012, 1, 1)));
    // The end is always 31 December of today's year plus ten.
    core::bindDateText(insert, ":EndDate", core::DbDateText::fromDate(QDate(today.year() + 10, 12, 31)));
    return insert.exec();
}

} // namespace personnel
