#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Person without schedule (ClassFlag 0 or anything but 1 and 2): punches of [From, To+1] (full
// times) pair into check-ins and check-outs by their gap to the latest row alone, bounded by the
// minimum and maximum work length (both bounds give a check-out). Other punches leave no trace.
void AssignUnscheduledPunch(RunContext &run, PersonContext &person, const PunchRow &punch);

} // namespace attendance
