#pragma once

#include "attendance/engine/EvalRow.h"
#include "attendance/engine/RunContext.h"
#include "attendance/engine/ShiftInstance.h"

#include <vector>

namespace attendance {

// The run's check of a person's punch sequence after the assignment: a punch within 60 seconds of
// the last accepted one is invalid; inside a shift, break punches pair up (the span added to the
// shift's gbreaktime), an unpaired break start is invalid when the next pair or the check-out
// comes, and a check-in, check-out or outside punch inside the shift is a wrong status to be
// treated as a break punch.
void CheckPunchSequence(std::vector<EvalRow> &rows, std::vector<ShiftInstance> &instances,
                        const std::array<terminals::TStatusEntry, terminals::kStatusCount> &statuses, const RunTexts &texts);

} // namespace attendance
