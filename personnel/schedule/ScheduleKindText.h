#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace personnel {

// The staff list's Schedule column for a person: no schedule ([Resource] ScheduleType1),
// intelligent scheduling (ScheduleType3), or the name of the shift assigned for `day` (the latest
// beginning first; empty when none covers the day).
QString ScheduleKindText(QSqlDatabase db, int classFlag, const QString &userid, const QDate &day);

} // namespace personnel
