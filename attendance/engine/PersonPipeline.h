#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// The steps of a person's evaluation that follow the schedule expansion: the day and month rows,
// the punch assignment by schedule kind, the record copy and day work time, the person's totals,
// the shift results, the monthly symbol sheet and the day hours. Tests may replace any step.
class EngineStages {
public:
    virtual ~EngineStages() = default;

    virtual void InitDayRows(RunContext &run, PersonContext &person);
    virtual void InitMonthSheetRows(RunContext &run, PersonContext &person);
    virtual void AssignAutoPunch(RunContext &run, PersonContext &person, const PunchRow &punch);
    virtual void AssignFixedPunch(RunContext &run, PersonContext &person, const PunchRow &punch);
    virtual void AssignUnscheduledPunch(RunContext &run, PersonContext &person, const PunchRow &punch);
    virtual void CopyRecordRows(RunContext &run, PersonContext &person);
    virtual void SumDayPunchPairs(RunContext &run, PersonContext &person);
    virtual void StatUser(RunContext &run, PersonContext &person);
    virtual void BuildShiftResultRows(RunContext &run, PersonContext &person);
    virtual void SumMonthSheet(RunContext &run, PersonContext &person);
    virtual void CopyMonthSheetRows(RunContext &run, PersonContext &person);
    virtual void SumDayHours(RunContext &run, PersonContext &person);
};

// The person's MemDay row (scheduled people) and MemDayHour row, unless the range is long.
void InsertMonthRows(RunContext &run, PersonContext &person);

// One person of a statistics run (a person taking part in attendance): the person's MemDay and
// MemDayHour rows, the schedule expanded, the punches of the range read and assigned, the punch
// check, and the later steps in their fixed order.
void EvaluatePerson(RunContext &run, PersonContext &person, EngineStages &stages);

} // namespace attendance
