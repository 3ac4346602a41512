/*
 * Pairs a person's punches into check-ins and check-outs when no schedule applies, judging each
 * punch only against the person's latest evaluation row. Each punch in range is first listed in
 * its day row. A checked punch is then kept with its own type. Any other punch is classified by
 * its gap to the latest row, compared with the minimum and maximum work lengths in minutes, and
 * earlier rows may be marked dropped along the way.
 */
#include "attendance/engine/NoScheduleAssignment.h"

#include "attendance/engine/DayRows.h"
#include "attendance/engine/EvaluationRows.h"

namespace attendance {

namespace {

// An open check-in is a type-0 row not marked dropped. A null row, as when the person has no rows
// yet, is never open.
bool isOpenCheckIn(const RunContext &run, const EvalRow *row)
{
    return row && row->Utype == 0 && !isDropped(run, *row);
}

void checkIn(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    AddRecordRow(run, person, punch, 0, QString(), Disposition::asStatus(run, punch.Checktype, 0), false);
}

void checkOut(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    AddRecordRow(run, person, punch, 1, QString(), Disposition::asStatus(run, punch.Checktype, 1), false);
}

} // namespace

void AssignUnscheduledPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    const Seconds t = punch.Checktime;
    // Punches before the first day or after the midnight that follows To are ignored entirely, not
    // even listed in a day row. The upper bound is inclusive, so a punch exactly at that midnight
    // is kept.
    if (t < startOfDay(run.From) || t > startOfDay(run.To + 1))
        return;
    ListPunchInDayRow(run, person, t);

    EvalRow *last = latestRow(person);
    // A checked punch keeps its own type with a normal disposition. A checked check-in first drops
    // any open check-in, so two check-ins are never open together.
    if (punch.Checked) {
        if (punch.Checktype == 0 && isOpenCheckIn(run, last))
            setDisposition(*last, Disposition::dropped(run));
        AddRecordRow(run, person, punch, punch.Checktype, QString(), Disposition::normal(run), true);
        return;
    }
    if (!last) {
        checkIn(run, person, punch);
        return;
    }
    // With MinWorkLong 5 and MaxWorkLong 720, a punch 3 minutes after the latest row takes the
    // first branch. One 2 hours after closes an open check-in. One 13 hours after drops a
    // still-open check-in and starts a new one. A gap exactly equal to either bound takes the
    // middle branch.
    const Seconds gap = t - last->Checktime;
    const Seconds minGap = Seconds(run.params.basePar.MinWorkLong) * kSecondsPerMinute;
    const Seconds maxGap = Seconds(run.params.basePar.MaxWorkLong) * kSecondsPerMinute;
    if (gap < minGap) {
        if (last->Utype == 0) {
            // Of a burst of punches the last is the check-in.
            setDisposition(*last, Disposition::dropped(run));
            checkIn(run, person, punch);
        } else if (last->Utype == 1) {
            // A punch soon after a check-out is recorded as a dropped check-out, so the earlier
            // check-out stays the valid one.
            AddRecordRow(run, person, punch, 1, QString(), Disposition::dropped(run), false);
        } else {
            // Soon after a manual punch of another status: nothing is open, so a check-in.
            checkIn(run, person, punch);
        }
    } else if (gap <= maxGap) {
        if (isOpenCheckIn(run, last))
            checkOut(run, person, punch);
        else
            checkIn(run, person, punch);
    } else {
        // A gap longer than the maximum work length is never paired; the unclosed check-in is
        // dropped instead.
        if (isOpenCheckIn(run, last))
            setDisposition(*last, Disposition::dropped(run));
        checkIn(run, person, punch);
    }
}

} // namespace attendance
