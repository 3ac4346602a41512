#pragma once

#include "attendance/engine/EngineData.h"

#include <vector>

namespace attendance {

enum DayKind { WorkDay = 0, RestDay = 1, Holiday = 2 };

// The kind of a date for the overtime of shift instances: a holiday when the latest holiday
// beginning on or before the date reaches it, counting its end day (BDate + Days, so a holiday of
// 3 days from 1 May covers 1 to 4 May here); else a rest day when the weekday's bit of restDays
// (Monday 1 ... Sunday 64) is set; else a work day. `holidays` in BDate order.
DayKind GetDayKind(DayNumber date, const std::vector<HolidayRow> &holidays, int restDays);

// Whether a punch time falls in a holiday for overtime punched outside the schedule:
// BDate 00:00:00 <= t <= (BDate + Days) 00:00:00, any holiday.
bool isHolidayAt(Seconds t, const std::vector<HolidayRow> &holidays);

// Whether the weekday of a date is a rest day of the bit mask.
bool isRestDay(DayNumber date, int restDays);

} // namespace attendance
