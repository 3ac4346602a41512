#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// One MemRec row per day of the range: the person, the date and its week-day text, no punches.
void InitDayRows(const RunContext &run, PersonContext &person);

// One MemDayList row per day of the range: the person and the date, every text empty and every
// number 0 (filled by the monthly sheet).
void InitMonthSheetRows(const RunContext &run, PersonContext &person);

// Lists a punch in its day's row: its clock text appended to Utime (" - " between entries, the
// field cut at its 1000 characters) and Times raised by 1. A punch on a day outside the range has
// no row and is not listed.
void ListPunchInDayRow(const RunContext &run, PersonContext &person, Seconds checktime);

// Width of MemRec's Utime: 91 punch entries.
inline constexpr int kDayPunchListWidth = 1000;

} // namespace attendance
