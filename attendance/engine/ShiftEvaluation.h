#pragma once

#include "attendance/engine/StatAccumulator.h"

namespace attendance {

// The first half of a shift instance's statistics: scheduled work, then absence, lateness, early
// leaving, missing punches, overtime before and after work (TAdd) and presence. Returns true when
// the instance is counted absent (the totals of ShiftTotals are then skipped).
bool EvaluateShift(const RunContext &run, const Person &person, ShiftInstance &s, PersonStats &stats);

} // namespace attendance
