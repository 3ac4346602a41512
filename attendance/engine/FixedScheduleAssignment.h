#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Person ClassFlag 1: one punch (in time order) lists itself in its day row, is taken as the
// check-in or check-out of a shift instance of MemTab or not, and gets its evaluation row. Windows
// are tested by the punch's minute, gaps between punches in whole seconds. The first punch in a
// check-in window wins; the latest automatic punch in a check-out window wins, unless the row
// before it is a manual punch's; a manual punch replaces the automatic one of its instance.
void AssignFixedPunch(RunContext &run, PersonContext &person, const PunchRow &punch);

// A punch outside every instance's span (automatic scheduling uses it too): with no row yet it is
// dropped as status 3 within [From, To+1], else written nowhere; later ones pair up as status 3
// when the gap lies strictly between the minimum and maximum work length, else are dropped as
// status 3 up to To+1.
void AssignOutsidePunch(RunContext &run, PersonContext &person, const PunchRow &punch);

// The pair reinstatement for status s: when the latest row has status s, is dropped, and lies
// strictly between the minimum and maximum work length before the punch, it is taken back (normal
// when recorded as s, else converted to s) and the punch written as status s without instance.
// Tells whether it applied.
bool TryPairReinstatement(RunContext &run, PersonContext &person, const PunchRow &punch, int status);

} // namespace attendance
