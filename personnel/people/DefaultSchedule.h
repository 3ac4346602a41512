#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace personnel {

// Gives a new person the default shift (Schedule.IsDefault) from 2012-01-01 to 31 December ten
// years after today. No default shift: nothing is written. An assignment already there is kept.
// False only on a database error.
bool AssignDefaultSchedule(QSqlDatabase db, const QString &userid, const QDate &today);

} // namespace personnel
