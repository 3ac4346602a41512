/*
 * Runs one person's evaluation from start to end. First the person's month rows are added and the
 * schedule is expanded by ClassFlag: 2 expands automatic candidates, 1 a fixed schedule, anything
 * else nothing. Next the day and month sheet rows are initialised, and the range's punches are
 * read and routed one by one to the assignment that matches the ClassFlag. Once the punches are
 * assigned, the punch sequence is checked in place and the later steps run in a fixed order on the
 * person's working tables. EngineStages forwards each step to the free function of the same name,
 * so a test can override single steps while EvaluatePerson keeps the order.
 */
#include "attendance/engine/PersonPipeline.h"

#include "attendance/engine/AutoScheduleAssignment.h"
#include "attendance/engine/DayRows.h"
#include "attendance/engine/FixedScheduleAssignment.h"
#include "attendance/engine/MonthSheet.h"
#include "attendance/engine/NoScheduleAssignment.h"
#include "attendance/engine/PunchCheck.h"
#include "attendance/engine/RecordCopy.h"
#include "attendance/engine/ResultRows.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "attendance/engine/StatUser.h"

namespace attendance {

// The attendance:: qualification is needed here. An unqualified call inside the member would find
// the member itself and recurse.
void EngineStages::InitDayRows(RunContext &run, PersonContext &person)
{
    attendance::InitDayRows(run, person);
}

void EngineStages::InitMonthSheetRows(RunContext &run, PersonContext &person)
{
    attendance::InitMonthSheetRows(run, person);
}

void EngineStages::AssignAutoPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    attendance::AssignAutoPunch(run, person, punch);
}

void EngineStages::AssignFixedPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    attendance::AssignFixedPunch(run, person, punch);
}

void EngineStages::AssignUnscheduledPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    attendance::AssignUnscheduledPunch(run, person, punch);
}

void EngineStages::CopyRecordRows(RunContext &run, PersonContext &person)
{
    attendance::CopyRecordRows(run, person);
}

void EngineStages::SumDayPunchPairs(RunContext &run, PersonContext &person)
{
    attendance::SumDayPunchPairs(run, person);
}

void EngineStages::BuildShiftResultRows(RunContext &run, PersonContext &person)
{
    attendance::BuildShiftResultRows(run, person);
}

void EngineStages::CopyMonthSheetRows(RunContext &run, PersonContext &person)
{
    attendance::CopyMonthSheetRows(run, person);
}

void EngineStages::SumDayHours(RunContext &run, PersonContext &person)
{
    attendance::SumDayHours(run, person);
}

void EngineStages::StatUser(RunContext &run, PersonContext &person)
{
    attendance::StatUser(run, person);
}

void EngineStages::SumMonthSheet(RunContext &run, PersonContext &person)
{
    attendance::SumMonthSheet(run, person);
}

void InsertMonthRows(RunContext &run, PersonContext &person)
{
    const Person &p = person.person;
    // The MemDay row exists only for scheduled people on a short range. Its index stays in
    // memDayRow for later steps.
    if (p.ClassFlag != 0 && !run.LongRange) {
        TMemDayRow day;
        day.Uid = person.Uid;
        day.Ucode = person.Ucode;
        day.Uname = p.Name;
        day.Udept = p.Deptname;
        person.memDayRow = run.results.MemDay->append(std::move(day));
    }
    // The unscheduled pair walk and SumDayHours test memDayHourRow for a negative value before
    // editing, so a long range, which adds no row here, skips the day hours.
    if (!run.LongRange) {
        TMemDayHourRow hour;
        hour.Uid = person.Uid;
        hour.Ucode = person.Ucode;
        hour.Uname = p.Name;
        hour.Udept = p.Deptname;
        person.memDayHourRow = run.results.MemDayHour->append(std::move(hour));
    }
}

void EvaluatePerson(RunContext &run, PersonContext &person, EngineStages &stages)
{
    const int classFlag = person.person.ClassFlag;
    // Uses the same condition as the MemDay row in InsertMonthRows, so the month sheet steps run
    // only when that row was added.
    const bool monthSheet = classFlag != 0 && !run.LongRange;
    InsertMonthRows(run, person);

    person.clearWorkingTables();
    if (classFlag == 2)
        ExpandAutoCandidates(run, person);
    else if (classFlag == 1)
        ExpandFixedSchedule(run, person);

    stages.InitDayRows(run, person);
    if (monthSheet)
        stages.InitMonthSheetRows(run, person);

    // Punches are read from RangeStart to RangeEnd. The unscheduled assignment narrows them
    // further to [From, To+1].
    person.punches = run.repo.punches(person.person.Userid, run.RangeStart, run.RangeEnd);
    if (!person.punches.empty()) {
        for (const PunchRow &punch : person.punches) {
            if (classFlag == 2)
                stages.AssignAutoPunch(run, person, punch);
            else if (classFlag == 1)
                stages.AssignFixedPunch(run, person, punch);
            else
                stages.AssignUnscheduledPunch(run, person, punch);
        }
        // The check runs on MemRecord before it is copied, so its invalid marks reach MemRecord2
        // and its break spans reach the shift results.
        CheckPunchSequence(person.MemRecord, person.MemTab, run.params.statuses, run.texts);
        stages.CopyRecordRows(run, person);
        stages.SumDayPunchPairs(run, person);
        stages.StatUser(run, person);
        stages.BuildShiftResultRows(run, person);
        if (monthSheet) {
            stages.SumMonthSheet(run, person);
            stages.CopyMonthSheetRows(run, person);
        }
        if (!run.LongRange)
            stages.SumDayHours(run, person);
    } else {
        // Without punches, the assignment, the punch check, the record copy and the day hours are
        // skipped. The other steps still run, so the person still gets totals, shift rows and the
        // month sheet.
        stages.SumDayPunchPairs(run, person);
        stages.StatUser(run, person);
        stages.BuildShiftResultRows(run, person);
        if (monthSheet) {
            stages.SumMonthSheet(run, person);
            stages.CopyMonthSheetRows(run, person);
        }
    }
}

} // namespace attendance
