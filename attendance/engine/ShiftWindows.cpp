/*
 * Turns a period's six clock texts into seconds of the day, then places them as absolute times
 * around a given day. readPeriodTimes must succeed before its PeriodTimes can be passed to
 * SetShiftWindows.
 */
#include "attendance/engine/ShiftWindows.h"

namespace attendance {

PeriodTimesResult readPeriodTimes(const QString &intime, const QString &outtime, const QString &bintime,
                                  const QString &eintime, const QString &bouttime, const QString &eouttime)
{
    const QString *texts[6] = {&intime, &outtime, &bintime, &eintime, &bouttime, &eouttime};
    static const char *const names[6] = {"Intime", "Outtime", "BIntime", "EIntime", "BOuttime", "EOuttime"};
    Seconds values[6];
    // Columns are checked in argument order, so the reported column is the first unreadable one
    // even when later columns are bad too.
    for (int i = 0; i < 6; ++i) {
        const auto v = parseClockText(*texts[i]);
        if (!v)
            return {std::nullopt, QString::fromLatin1(names[i])};
        values[i] = minuteOf(*v); // the windows are whole minutes
    }
    return {PeriodTimes{values[0], values[1], values[2], values[3], values[4], values[5]}, QString()};
}

ShiftWindows SetShiftWindows(const PeriodTimes &p, DayNumber day, int twoday)
{
    const Seconds d = startOfDay(day);
    const Seconds dPrev = d - kSecondsPerDay;
    const Seconds dNext = d + kSecondsPerDay;
    const bool inWindowPlain = p.EIntime > p.BIntime;
    const bool outWindowPlain = p.EOuttime > p.BOuttime;
    Seconds onDay, offDay, sOnDay, eOnDay, sOffDay, eOffDay;

    // Example for case C: Intime 22:00, Outtime 06:00, check-in 21:00-23:00 and check-out
    // 05:00-07:00 on day D give OnTime D 22:00 and OffTime D+1 06:00. They also give a check-in
    // window of D 21:00-23:00 and a check-out window of D+1 05:00-07:00. Equal Intime and Outtime
    // also count as passing midnight.
    if (p.Outtime > p.Intime) { // A: within one day
        onDay = d;
        offDay = d;
        sOnDay = inWindowPlain ? d : dPrev;
        eOnDay = d;
        sOffDay = d;
        eOffDay = outWindowPlain ? d : dNext;
    } else if (twoday != 0) { // B: belongs to the day it ends on
        onDay = dPrev;
        offDay = d;
        sOnDay = dPrev;
        eOnDay = inWindowPlain ? dPrev : d;
        sOffDay = outWindowPlain ? d : dPrev;
        eOffDay = d;
    } else { // C: belongs to the day it starts on
        onDay = d;
        offDay = dNext;
        sOnDay = d;
        eOnDay = inWindowPlain ? d : dNext;
        sOffDay = outWindowPlain ? dNext : d;
        eOffDay = dNext;
    }
    return {onDay + p.Intime, offDay + p.Outtime, sOnDay + p.BIntime, eOnDay + p.EIntime,
            sOffDay + p.BOuttime, eOffDay + p.EOuttime};
}

} // namespace attendance
