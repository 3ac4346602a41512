#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace terminals {

// A person as the members sub-page lists him.
struct AccessPerson {
    QString userid;
    QString name;
    int groupid = 0;
    QString deptName;
};

// The people of the operator's departments who are in the group (members) or not (the others),
// in numeric id order. Empty when the query fails (error set).
std::vector<AccessPerson> ListAccessPeople(QSqlDatabase db, const std::vector<int> &deptIds, int group, bool members,
                                           QString *error = nullptr);

// Where a person taken out of a group goes: out of the always-closed group 0 into the always-open
// group 1, out of any other group into group 0.
int GroupAfterRemoval(int group);

// Puts the people into the group in one transaction; only people of the operator's departments
// change. False with the database's text (nothing changed).
bool MoveToAccessGroup(QSqlDatabase db, const QStringList &userids, int group, const std::vector<int> &deptIds,
                       QString *error = nullptr);

} // namespace terminals
