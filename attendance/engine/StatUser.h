#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// One person's totals: every shift instance judged and totalled (in date and start order), then
// the leave and business trips, then the punch pairs; the totals rounded, and the person's rows
// written into MemStat and the database table MemStat.
void StatUser(RunContext &run, PersonContext &person);

} // namespace attendance
