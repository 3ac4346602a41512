/*
 * Computes one person's statistics by feeding the shift instances, then leave, then punch pairs
 * into one shared PersonStats, and finishes it into rows.
 */
#include "attendance/engine/StatUser.h"

#include "attendance/engine/LeaveInStatistics.h"
#include "attendance/engine/PunchPairs.h"
#include "attendance/engine/ShiftEvaluation.h"
#include "attendance/engine/ShiftTotals.h"

namespace attendance {

void StatUser(RunContext &run, PersonContext &person)
{
    PersonStats stats(run);
    stats.acc.Userid = person.person.Userid;
    for (ShiftInstance &s : person.MemTab)
        if (!EvaluateShift(run, person.person, s, stats))
            TotalShift(run, person.person, s, stats);
    CountLeave(run, person, stats);
    CountPunchPairs(run, person, stats);
    finishPersonStats(run, person, stats);
}

} // namespace attendance
