#pragma once

#include "personnel/schedule/CycleModel.h"
#include "personnel/schedule/ScheduleResult.h"

#include <QSqlDatabase>
#include <optional>
#include <vector>

// The shifts (Schedule) and the periods on the days of their cycles (Schtime). Shift names are
// unique without regard to letter case: people's schedules pick shifts by name. Every change of a
// shift, its days and the default flag is one transaction, so a failure keeps what was there.
namespace personnel {

struct ShiftRow {
    int Schid = 0;
    QString Schname;
    int Cycles = 1;
    int Units = cycleUnit::Weeks;
    bool IsDefault = false;
    bool operator==(const ShiftRow &) const = default;
};

// The cycle's days, index = BeginDay, each with its period names.
using ShiftDays = std::vector<DayPeriods>;
// Whether any day holds a period (a name of blanks is none).
bool HasAnyPeriod(const ShiftDays &days);

std::vector<ShiftRow> ReadShifts(QSqlDatabase db); // in Schid order
std::optional<ShiftRow> FindShiftByName(QSqlDatabase db, const QString &name);
// The shift's days for a cycle of dayCount rows: each day's periods in Timeid order, at most
// four; days beyond the cycle and a fifth period of a day are left out.
ShiftDays ReadShiftDays(QSqlDatabase db, int schid, int dayCount);
// The name of a default shift other than exceptSchid (0: any), if there is one.
std::optional<QString> OtherDefaultShift(QSqlDatabase db, int exceptSchid);

// Replaces the shift's days with the grid's, in one transaction. UnknownPeriods (and nothing
// changed) when a name matches no period.
ScheduleResult SaveShiftDays(QSqlDatabase db, int schid, const ShiftDays &days);

// Adds the shift (Schid 0) or changes it, with its days, in one transaction; days std::nullopt
// leaves the stored days alone. With takeDefault the default flag leaves every other shift in the
// same transaction; a shift saved without its flag leaves the current default alone. result.id is
// the shift's Schid.
ScheduleResult SaveShift(QSqlDatabase db, const ShiftRow &shift, const std::optional<ShiftDays> &days,
                         bool takeDefault);

// InUse while a person's schedule names it; else the shift and its days go together.
ScheduleResult DeleteShift(QSqlDatabase db, int schid);

} // namespace personnel
