#pragma once

#include "attendance/engine/StatAccumulator.h"

namespace attendance {

// The second half of a shift instance's statistics, for an instance not counted absent: actual
// work, the period's count, the work code's time, worked hours (AWorktime) and the overtime of TAdd
// split into the three levels by the kind of day.
void TotalShift(RunContext &run, const Person &person, ShiftInstance &s, PersonStats &stats);

} // namespace attendance
