#pragma once

#include "attendance/engine/CivilTime.h"

#include <QString>
#include <optional>

namespace attendance {

// The six times of day of a time period (TimeTable or V_Class), as seconds of the day.
struct PeriodTimes {
    Seconds Intime = 0, Outtime = 0;   // start and end of work
    Seconds BIntime = 0, EIntime = 0;  // check-in accepted from, until
    Seconds BOuttime = 0, EOuttime = 0; // check-out accepted from, until
};

// The six texts "HH:mm" (or "H:mm") read as times of day; nullopt names the first unreadable one.
struct PeriodTimesResult {
    std::optional<PeriodTimes> times;
    QString badColumn;
};
PeriodTimesResult readPeriodTimes(const QString &intime, const QString &outtime, const QString &bintime,
                                  const QString &eintime, const QString &bouttime, const QString &eouttime);

// The absolute times of a period on one day (MemTab's OnTime ... EOfftime).
struct ShiftWindows {
    Seconds OnTime = 0, OffTime = 0;
    Seconds SOntime = 0, EOntime = 0;
    Seconds SOfftime = 0, EOfftime = 0;
};

// Places a period on day D. A period whose end is not later than its start passes midnight: with
// twoday 0 it belongs to the day it starts on (work ends on D+1), otherwise to the day it ends on
// (work starts on D-1). A window whose end is not later than its start passes midnight too: a
// check-in window then starts on the day before its end, a check-out window ends on the day after
// its start.
ShiftWindows SetShiftWindows(const PeriodTimes &p, DayNumber day, int twoday);

} // namespace attendance
