#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace personnel {

// The stored name of the department a person belongs to; none when the person or his department
// cannot be read.
std::optional<QString> DepartmentOfPerson(QSqlDatabase db, const QString &userid);

} // namespace personnel
