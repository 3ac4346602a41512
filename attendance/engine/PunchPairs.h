#pragma once

#include "attendance/engine/StatAccumulator.h"

namespace attendance {

// The pairs of consecutive evaluation rows. With a schedule: two status-3 punches are overtime
// outside the schedule (free overtime on work days, overtime levels on rest days and holidays); a
// punch of a status above 1 and the next such punch are time out (status 2) or time on a named
// status. Without schedule: a check-in and the next check-out are worked time (with the day's hours
// of MemDayHour and the work code). Each pair becomes a MemAbnor row.
void CountPunchPairs(RunContext &run, PersonContext &person, PersonStats &stats);

} // namespace attendance
