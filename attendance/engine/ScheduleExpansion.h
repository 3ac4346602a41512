#pragma once

#include "attendance/engine/ReferenceCache.h"
#include "attendance/engine/RunContext.h"
#include "attendance/engine/MemoryTables.h"

#include <vector>

namespace attendance {

// One period on one day as a person's fixed schedule gives it.
struct PlannedShift {
    DayNumber day = 0;
    const PreparedPeriod *period = nullptr;
    bool temporary = false; // from UserTempshift: its work days are taken as stored
};

// What the walk does with a schedule whose cycle is below 1 (it has no slot to give).
enum class BadCycle { Fail, Skip };

// The fixed schedule of a person over [from, to], in the order the walk writes it: assignments
// newest first, each over the days not covered by a newer one; the days of holidays removed for a
// person who rests on them; days with temporary shifts replaced by those. Nothing when to < from.
// With BadCycle::Fail a schedule with a cycle below 1 throws EngineError naming it.
std::vector<PlannedShift> PlanFixedSchedule(ReferenceCache &ref, const QString &userid, bool isrest, DayNumber from,
                                            DayNumber to, BadCycle badCycle);

// (year of later - year of earlier) * 12 + month of later - month of earlier + 1.
int MonthOrdinal(DayNumber later, DayNumber earlier);

// The slot (V_Class.beginday) of a day of an assignment: cyclePos is 1 on the assignment's first day.
int cycleSlot(int units, int cycles, int cyclePos, DayNumber day, DayNumber beginDate);

// Person ClassFlag 1: appends the shift instances of the run's range to person.MemTab.
void ExpandFixedSchedule(RunContext &run, PersonContext &person);
// Person ClassFlag 2: appends one candidate per allowed period and day to person.MemTabTemp.
void ExpandAutoCandidates(RunContext &run, PersonContext &person);

// A shift instance of a period on a day (windows by SetShiftWindows); throws EngineError when a
// time of the period cannot be read.
ShiftInstance makeInstance(const PersonContext &person, const PreparedPeriod &period, DayNumber day, int twoday,
                           bool workdayAsStored);

// The staff-schedule view's preview: empties MemClass and fills it with the period names and
// times ("HH:mm") the person's fixed schedule gives each day of [from, to], sorted on OnTime.
// A schedule with a cycle below 1 gives nothing. Database failures throw EngineError.
void BuildSchedulePreview(AttendanceRepository &repo, TMemClass &memClass, const QString &userid,
                          const QString &userCode, bool isrest, DayNumber from, DayNumber to);

} // namespace attendance
