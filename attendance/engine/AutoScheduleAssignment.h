#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Person ClassFlag 2: one punch (in time order) lists itself in its day row and stamps the
// candidates of MemTabTemp whose span holds it as their check-in or check-out. When it completes a
// candidate, the candidates around it are weighed: incomplete ones and those checked in by this
// very punch are deleted, a covering one (no lateness, no early leaving) is adopted at once, and
// otherwise the first complete one left is adopted. Only adopted candidates become instances in
// MemTab, so a day without punches has no instance and no absence.
void AssignAutoPunch(RunContext &run, PersonContext &person, const PunchRow &punch);

// Adopts a candidate: the rows of its check-in and check-out get its name and count as status 0
// and 1 (keeping the status they were written with), and a copy joins MemTab in "Udate;OnTime"
// order.
void AdoptCandidate(const RunContext &run, PersonContext &person, const ShiftInstance &candidate);

} // namespace attendance
