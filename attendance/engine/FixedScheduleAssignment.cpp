/*
 * Assigns the punches of a ClassFlag 1 person, one at a time, to the shift instances of MemTab and
 * writes their MemRecord rows. AssignFixedPunch lists each punch in its day row and then sends it
 * on: a manual punch to assignManual, an automatic punch to assignInInstance for the first
 * instance whose span SOntime..EOfftime holds its minute, and any other punch to
 * AssignOutsidePunch. Decisions look at the latest MemRecord row and at an instance's AOntime and
 * AOfftime. MemTab must therefore be built first, and punches must arrive in time order.
 */
#include "attendance/engine/FixedScheduleAssignment.h"

#include "attendance/engine/DayRows.h"
#include "attendance/engine/EvaluationRows.h"

namespace attendance {

namespace {

bool isCheckStatus(int t)
{
    // Statuses 0, 1 and 3 are treated as check punches; other statuses may pair through
    // reinstatement instead.
    return t == 0 || t == 1 || t == 3;
}

// The punch's minute within [From, To+1] (both at midnight).
bool withinRange(const RunContext &run, Seconds minute)
{
    // Both ends are included: for From day 10 and To day 12, minutes from day 10 00:00 to day 13
    // 00:00 are accepted.
    return minute >= startOfDay(run.From) && minute <= startOfDay(run.To + 1);
}

void takeCheckIn(const RunContext &run, ShiftInstance &s, const PunchRow &punch)
{
    s.AOntime = punch.Checktime;
    s.AOntime2 = clockDuration(secondsOfDay(punch.Checktime));
    s.UWorkname = workCodeName(run, punch.WorkType);
}

void takeCheckOut(ShiftInstance &s, const PunchRow &punch)
{
    s.AOfftime = punch.Checktime;
    s.AOfftime2 = clockDuration(secondsOfDay(punch.Checktime));
}

void dropRecordAt(const RunContext &run, PersonContext &person, Seconds checktime)
{
    // When the earlier punch has no row, there is nothing to drop.
    if (EvalRow *row = recordAt(person, checktime))
        setDisposition(*row, Disposition::dropped(run));
}

void assignManual(RunContext &run, PersonContext &person, const PunchRow &punch, Seconds m)
{
    const int t = punch.Checktype;
    auto &tab = person.MemTab;
    if (t == 0) {
        ShiftInstance *taken = nullptr;
        // A manual check-in goes to the first instance with SOntime <= m < OffTime.
        for (ShiftInstance &s : tab)
            if (s.SOntime <= m && m < s.OffTime) {
                taken = &s; // the first
                break;
            }
        if (taken) {
            // The instance's earlier check-in row is dropped so that only the manual punch counts.
            if (taken->AOntime)
                dropRecordAt(run, person, *taken->AOntime);
            takeCheckIn(run, *taken, punch);
        }
        // Outside the range the instance still takes the punch, but no row is written.
        if (withinRange(run, m))
            AddRecordRow(run, person, punch, 0, taken ? taken->TimeName : QString(), Disposition::normal(run), true);
    } else if (t == 1) {
        ShiftInstance *taken = nullptr;
        // A manual check-out goes to the last instance with OnTime < m <= EOfftime, so overlapping
        // instances favour the later one.
        for (ShiftInstance &s : tab)
            if (s.OnTime < m && m <= s.EOfftime)
                taken = &s; // the last
        if (taken) {
            if (taken->AOfftime)
                dropRecordAt(run, person, *taken->AOfftime);
            takeCheckOut(*taken, punch);
        }
        // A manual check-out is written after To+1 too (a night shift's end).
        if (m >= startOfDay(run.From))
            AddRecordRow(run, person, punch, 1, taken ? taken->TimeName : QString(), Disposition::normal(run), true);
    } else if (withinRange(run, m)) {
        AddRecordRow(run, person, punch, t, QString(), Disposition::normal(run), true);
    }
}

// The punch's gap to the latest row, in whole seconds.
Seconds gapToLatest(const PersonContext &person, const PunchRow &punch)
{
    // Needs at least one MemRecord row; every caller checks this first.
    return punch.Checktime - person.MemRecord.back().Checktime;
}

void assignInInstance(RunContext &run, PersonContext &person, const PunchRow &punch, Seconds m, ShiftInstance &inst)
{
    const int t = punch.Checktype;
    const QString name = inst.TimeName;
    const Disposition dropped = Disposition::dropped(run);

    // The check-in window is open from SOntime, which the caller has checked, until EOntime while
    // no check-in has been taken. A punch of any status is taken as the check-in there and
    // converted when it was not recorded as 0.
    if (!inst.AOntime && m <= inst.EOntime) {
        takeCheckIn(run, inst, punch);
        AddRecordRow(run, person, punch, 0, name, Disposition::asStatus(run, t, 0), false);
        return;
    }
    if (m >= inst.SOfftime) {
        EvalRow *last = latestRow(person);
        if (isCheckStatus(t)) {
            if (!inst.AOfftime) {
                takeCheckOut(inst, punch);
                AddRecordRow(run, person, punch, 1, name, Disposition::asStatus(run, t, 1), false);
            } else if (!last || last->Checked) {
                AddRecordRow(run, person, punch, t, name, dropped, false);
            } else {
                // The latest punch in the check-out window wins: the latest row is dropped, which
                // need not be the earlier check-out's row.
                setDisposition(*last, dropped);
                // The latest row is revised before the append, because AddRecordRow may reallocate
                // and leave last dangling.
                takeCheckOut(inst, punch);
                AddRecordRow(run, person, punch, 1, name, Disposition::asStatus(run, t, 1), false);
            }
            return;
        }
        if (!last) {
            AddRecordRow(run, person, punch, t, name, dropped, false);
            return;
        }
        // A punch that is not a check punch may first pair with a dropped row of its own status.
        if (TryPairReinstatement(run, person, punch, t))
            return;
        // A gap of at least MinWorkLong minutes turns the punch into the check-out: with
        // MinWorkLong 30, a gap of 1800 seconds qualifies. The row is always converted, since t is
        // not 1 here.
        if (gapToLatest(person, punch) >= Seconds(run.params.basePar.MinWorkLong) * kSecondsPerMinute) {
            if (inst.AOfftime && last->Checked) {
                AddRecordRow(run, person, punch, t, name, dropped, false);
                return;
            }
            if (inst.AOfftime)
                setDisposition(*last, dropped);
            takeCheckOut(inst, punch);
            AddRecordRow(run, person, punch, 1, name, Disposition::converted(run, 1), false);
        } else {
            // A shorter gap drops the punch without an instance name.
            AddRecordRow(run, person, punch, t, QString(), dropped, false);
        }
        return;
    }
    // Between the windows.
    if (!isCheckStatus(t) && !person.MemRecord.empty() && TryPairReinstatement(run, person, punch, t))
        return;
    AddRecordRow(run, person, punch, t, QString(), dropped, false);
}

} // namespace

bool TryPairReinstatement(RunContext &run, PersonContext &person, const PunchRow &punch, int status)
{
    EvalRow *last = latestRow(person);
    // Needs a latest row that has the same status and is dropped.
    if (!last || last->Utype != status || !isDropped(run, *last))
        return false;
    const Seconds gap = gapToLatest(person, punch);
    const personnel::TBasePar &bp = run.params.basePar;
    // Both bounds are exclusive: with MinWorkLong 30 and MaxWorkLong 600, the gap must lie
    // strictly between 1800 and 36000 seconds. A gap of exactly 1800 seconds fails here and falls
    // through to the check-out conversion in assignInInstance.
    if (!(gap > Seconds(bp.MinWorkLong) * kSecondsPerMinute && gap < Seconds(bp.MaxWorkLong) * kSecondsPerMinute))
        return false;
    const QString statusText = status >= 0 && status < terminals::kStatusCount
                                   ? run.params.statuses[std::size_t(status)].StatusText
                                   : QString::number(status);
    // The earlier row becomes normal when its recorded status name matches status's name, and
    // converted otherwise.
    setDisposition(*last, last->Utypename == statusText ? Disposition::normal(run) : Disposition::converted(run, status));
    AddRecordRow(run, person, punch, status, QString(), Disposition::asStatus(run, punch.Checktype, status), false);
    return true;
}

void AssignOutsidePunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    const Seconds m = minuteOf(punch.Checktime);
    // The person's first punch is dropped as status 3 when it lies within [From, To+1] and is
    // otherwise written nowhere.
    if (person.MemRecord.empty()) {
        if (withinRange(run, m))
            AddRecordRow(run, person, punch, 3, QString(), Disposition::dropped(run), false);
        return;
    }
    if (TryPairReinstatement(run, person, punch, 3))
        return;
    // Later punches only need to lie no later than To+1 00:00.
    if (m <= startOfDay(run.To + 1))
        AddRecordRow(run, person, punch, 3, QString(), Disposition::dropped(run), false);
}

void AssignFixedPunch(RunContext &run, PersonContext &person, const PunchRow &punch)
{
    // Every punch is listed in its day row, whatever happens to it next.
    ListPunchInDayRow(run, person, punch.Checktime);
    const Seconds m = minuteOf(punch.Checktime);
    if (punch.Checked) {
        assignManual(run, person, punch, m);
        return;
    }
    // Instances are tried in MemTab order.
    for (ShiftInstance &s : person.MemTab)
        if (s.SOntime <= m && m <= s.EOfftime) {
            assignInInstance(run, person, punch, m, s); // only the first instance around the punch
            return;
        }
    AssignOutsidePunch(run, person, punch);
}

} // namespace attendance
