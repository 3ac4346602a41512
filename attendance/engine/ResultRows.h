#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// The run's MemUClass row of an evaluated instance. Note the swap: MemUClass's AWorktime is the
// instance's presence (its UWorktime), and its UWorktime the instance's worked time less breaks.
// The time texts come from the run's shared ones.
TMemUClassRow shiftResultRow(const ShiftInstance &s, const QString &uidS, SharedTimeTexts &texts);
TMemUClassRow shiftResultRow(const ShiftInstance &s, const QString &uidS);

// Appends every instance of MemTab to the run's MemUClass.
void BuildShiftResultRows(RunContext &run, PersonContext &person);

// Appends the person's MemDayList rows to the run's MemDayList2 (shift names cut to 11).
void CopyMonthSheetRows(RunContext &run, PersonContext &person);

// Adds each instance's worked time and overtime, in hours, to the day's Day and Over columns of
// the person's MemDayHour row, rounded to two decimals after each addition.
void SumDayHours(RunContext &run, PersonContext &person);

} // namespace attendance
