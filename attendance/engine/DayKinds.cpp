#include "attendance/engine/DayKinds.h"

namespace attendance {

bool isRestDay(DayNumber date, int restDays)
{
    const int weekday = weekdayOf(date); // 0 Sunday
    const int bit = weekday == 0 ? 64 : 1 << (weekday - 1);
    return (restDays & bit) != 0;
}

DayKind GetDayKind(DayNumber date, const std::vector<HolidayRow> &holidays, int restDays)
{
    // Only the latest holiday beginning on or before the date counts; of several beginning that
    // day, the longest.
    const HolidayRow *latest = nullptr;
    for (const HolidayRow &h : holidays) {
        if (h.BDate > date)
            continue;
        if (!latest || h.BDate > latest->BDate || (h.BDate == latest->BDate && h.Days > latest->Days))
            latest = &h;
    }
    if (latest && date <= latest->BDate + latest->Days)
        return Holiday;
    return isRestDay(date, restDays) ? RestDay : WorkDay;
}

bool isHolidayAt(Seconds t, const std::vector<HolidayRow> &holidays)
{
    for (const HolidayRow &h : holidays)
        if (startOfDay(h.BDate) <= t && t <= startOfDay(h.BDate + h.Days))
            return true;
    return false;
}

} // namespace attendance
