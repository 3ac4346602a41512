#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace attendance {

// A person the collective correction may choose, by the text user id.
struct ChoosablePerson {
    QString userId;
    QString name;
    friend bool operator==(const ChoosablePerson &, const ChoosablePerson &) = default;
};

// The people of the departments, in numeric id order.
QList<ChoosablePerson> PeopleOfDepartments(QSqlDatabase db, const QList<int> &deptIds);
// The people of the departments with an assignment of shift `schid` that covers `day`.
QList<ChoosablePerson> PeopleOfShift(QSqlDatabase db, const QList<int> &deptIds, int schid, const QDate &day);

} // namespace attendance
