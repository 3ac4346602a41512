#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace personnel {

// A stored person as a message names him: his name and the stored name of his department.
struct PersonInDept {
    QString name;
    QString deptName;
};

// None when the person or his department cannot be read.
std::optional<PersonInDept> PersonAndDepartment(QSqlDatabase db, const QString &userid);

} // namespace personnel
