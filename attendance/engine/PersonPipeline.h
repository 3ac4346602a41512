#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// The steps of a person's evaluation that follow the schedule expansion. Each is a no-op here
// until the punch assignment and the statistics fill them in; StatUser writes the person's totals
// rows with zero totals.
class EngineStages {
public:
    virtual ~EngineStages() = default;

    virtual void InitDayRows(RunContext &, PersonContext &) {}
    virtual void InitMonthSheetRows(RunContext &, PersonContext &) {}
    virtual void AssignAutoPunch(RunContext &, PersonContext &, const PunchRow &) {}
    virtual void AssignFixedPunch(RunContext &, PersonContext &, const PunchRow &) {}
    virtual void AssignUnscheduledPunch(RunContext &, PersonContext &, const PunchRow &) {}
    virtual void CopyRecordRows(RunContext &, PersonContext &) {}
    virtual void SumDayPunchPairs(RunContext &, PersonContext &) {}
    virtual void StatUser(RunContext &run, PersonContext &person);
    virtual void BuildShiftResultRows(RunContext &, PersonContext &) {}
    virtual void SumMonthSheet(RunContext &, PersonContext &) {}
    virtual void CopyMonthSheetRows(RunContext &, PersonContext &) {}
    virtual void SumDayHours(RunContext &, PersonContext &) {}
};

// The person's row of MemStat with the identity columns and every total 0, and the same in the
// database table MemStat.
void writeZeroTotals(RunContext &run, PersonContext &person);

// One person of a statistics run (a person taking part in attendance): the person's MemDay and
// MemDayHour rows, the schedule expanded, the punches of the range read and assigned, the punch
// check, and the later steps in their fixed order.
void EvaluatePerson(RunContext &run, PersonContext &person, EngineStages &stages);

} // namespace attendance
