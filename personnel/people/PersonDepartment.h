#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace personnel {

// A stored person as a message names him: his name, the stored name of his department and whether
// that department is a root (SupDeptid 0).
struct PersonInDept {
    QString name;
    QString deptName;
    bool deptIsRoot = false;
};

// None when the person or his department cannot be read.
std::optional<PersonInDept> PersonAndDepartment(QSqlDatabase db, const QString &userid);

} // namespace personnel
