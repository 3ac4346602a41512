#pragma once

#include "attendance/engine/UnitConversion.h"

namespace attendance {

// Overtime hours split into three levels by the capped hours of the day kind (1 work day, 2 rest
// day, 3 holiday): caps are cumulative and a cap of 0 gives its level nothing. The shares come back
// in the unit of the Overtime item (0 minutes, 2 work days, else hours).
std::array<Real, 3> SplitOvertimeLevels(const personnel::TBasePar &basePar, int overtimeUnits, Real hours, int dayKind);

// An amount already in the Overtime item's unit, as hours.
Real overtimeHours(int overtimeUnits, int workdayLong, Real amount);

} // namespace attendance
