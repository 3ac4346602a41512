#pragma once

#include "personnel/schedule/PeriodRules.h"
#include "personnel/schedule/ScheduleResult.h"

#include <QSqlDatabase>
#include <optional>
#include <vector>

// The time periods (TimeTable). Names are unique without regard to letter case, because shifts
// and schedules find periods by name.
namespace personnel {

std::vector<PeriodRow> ReadPeriods(QSqlDatabase db); // in Timeid order; empty on a database error
std::optional<PeriodRow> FindPeriodByName(QSqlDatabase db, const QString &name);

// DuplicateName when another period has the name.
ScheduleResult AddPeriod(QSqlDatabase db, const PeriodRow &period);
ScheduleResult UpdatePeriod(QSqlDatabase db, const PeriodRow &period); // by Timeid
// InUse while a shift's day, a temporary schedule or a person's candidate periods name it.
ScheduleResult DeletePeriod(QSqlDatabase db, int timeid);

// The text the period dialogs show: name(in-out).
QString ShownPeriod(const PeriodRow &period);

} // namespace personnel
