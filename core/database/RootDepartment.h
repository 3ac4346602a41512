#pragma once

#include <QSqlDatabase>
#include <QString>

namespace core {

// The creation scripts insert the root department (department 1) as "总公司"; a database the
// program makes names it in the interface's language ([Resource] Company), cut to the column's 50
// characters. It stays department 1. An empty text leaves the scripts' name.
bool nameRootDepartment(QSqlDatabase &db, QString *error);

} // namespace core
