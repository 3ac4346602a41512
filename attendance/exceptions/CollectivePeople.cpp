/*
 * Reads the people a collective correction may choose: members of the departments, optionally only
 * those with a shift assignment covering a day. Each query is built from an IN list of
 * placeholders plus an order on the user id.
 */
#include "attendance/exceptions/CollectivePeople.h"

#include "attendance/exceptions/SqlLists.h"
#include "core/database/DbDateTime.h"
#include "core/database/Dialect.h"

#include <QSqlQuery>

namespace attendance {

namespace {

QList<ChoosablePerson> read(QSqlQuery &q)
{
    QList<ChoosablePerson> people;
    // A failed query gives an empty list, the same as no matching people.
    if (!q.exec())
        return people;
    while (q.next())
        people << ChoosablePerson{q.value(0).toString(), q.value(1).toString()};
    return people;
}

QString inDepartments(qsizetype count)
{
    return QStringLiteral("SELECT Userid, Name FROM Userinfo WHERE Deptid IN (") + idListMarks(count) + QLatin1Char(')');
}

QString byNumericId(const QSqlDatabase &db)
{
    // Sorting by the dialect's numeric form of Userid first, then by its text, breaks ties between
    // ids of equal numeric value.
    return QStringLiteral(" ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("Userid")) + QStringLiteral(", Userid");
}

} // namespace

QList<ChoosablePerson> PeopleOfDepartments(QSqlDatabase db, const QList<int> &deptIds)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(inDepartments(deptIds.size()) + byNumericId(db));
    bindIdList(q, deptIds);
    return read(q);
}

QList<ChoosablePerson> PeopleOfShift(QSqlDatabase db, const QList<int> &deptIds, int schid, const QDate &day)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(inDepartments(deptIds.size())
              + QStringLiteral(" AND Userid IN (SELECT Userid FROM Usershift WHERE Schid = ? AND BeginDate <= ? "
                               "AND EndDate >= ?)")
              + byNumericId(db));
    // Markers are positional, so the department ids are bound first, then the shift id and the day
    // twice, in SQL order. The day counts when it equals the begin or end date.
    bindIdList(q, deptIds);
    const QVariant dayText = core::DbDateText::fromDate(day).toDb();
    q.addBindValue(schid);
    q.addBindValue(dayText);
    q.addBindValue(dayText);
    return read(q);
}

} // namespace attendance
