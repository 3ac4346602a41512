#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Appends the person's evaluation rows to the run's MemRecord2, with UidS.
void CopyRecordRows(RunContext &run, PersonContext &person);

// The work time of a day's listed punches: first with second, third with fourth ..., whatever
// their dispositions, in seconds. Pairing stops at an entry cut off by the field's width.
Seconds dayPunchPairSeconds(const QString &utime, int times);

// Appends each day row to the run's MemRec2 with the day's work time in hours.
void SumDayPunchPairs(RunContext &run, PersonContext &person);

} // namespace attendance
