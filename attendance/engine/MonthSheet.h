#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// The person's monthly views from the evaluated instances: per day a text of item symbols in the
// person's MemDay row (a line per instance) with the counts of late and early shifts and of absent
// and attended work days, and the day totals of the person's MemDayList rows (up to four instances'
// names and times; a fifth instance counts in the totals and symbols only).
void SumMonthSheet(RunContext &run, PersonContext &person);

} // namespace attendance
