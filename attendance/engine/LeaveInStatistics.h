#pragma once

#include "attendance/engine/StatAccumulator.h"

namespace attendance {

// The person's leave and business trips of the range laid over the shift instances they touch:
// the covered time stops counting as work or absence, lateness and early leaving it excuses are
// taken back; each record counts once into its class and item Leave (class 0: trips, item BLeave)
// and becomes a MemAbnor row.
void CountLeave(RunContext &run, PersonContext &person, PersonStats &stats);

} // namespace attendance
