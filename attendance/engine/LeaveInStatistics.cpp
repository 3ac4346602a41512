/*
 * Lays a person's leave and business trips over the shift instances of MemTab and moves time
 * between the statistics totals. CountLeave reads the range's leave records and calls layOver for
 * each instance a record touches. layOver marks the instance, excuses lateness and early leaving,
 * clears or sets missing check-ins and check-outs, and takes the leave time out of attended or
 * absent totals. The totals in st must already count the instances, because the counts are
 * decreased here. Each record then adds to its class's column or to the trip totals and appends a
 * MemAbnor row.
 */
#include "attendance/engine/LeaveInStatistics.h"

#include <algorithm>

namespace attendance {

namespace {

constexpr int kMemoWidth = 20;

struct LeaveOnShift {
    // Leave time on the instance, kept in seconds.
    Seconds minutesAsSeconds = 0; // P
    // The instance's share of work days covered by the leave.
    Real workdays = 0;            // Q
};

const LeaveClassRow *leaveClass(const RunContext &run, int classid)
{
    for (const LeaveClassRow &c : run.leaveClasses)
        if (c.Classid == classid)
            return &c;
    return nullptr;
}

// Lateness or early leaving excused by the leave: back into the worked time.
void takeBack(const ItemCounter &items, ShiftInstance &s, ClockDuration &text, Real &total, int item, TChstat &acc)
{
    if (!text)
        return;
    const Seconds f = *text;
    // The excused seconds are added back to worked hours.
    acc.Worktime += Real(f) / 3600;
    // An overtime instance's own worked time is left unchanged.
    if (!s.IsOverTime)
        s.AWorktime = clockDuration(s.AWorktime.value_or(0) + f);
    text.reset();
    // The late or early total loses the item's measure of the same seconds.
    total -= items.span(item, f);
}

LeaveOnShift layOver(const RunContext &run, const LeaveRecord &leave, const QString &leaveType, ShiftInstance &s,
                     PersonStats &st)
{
    const ItemCounter items(run);
    TChstat &acc = st.acc;
    // Compared to the minute; the exact begin measures the leave inside an instance.
    const Seconds b = minuteOf(leave.BeginTime), e = minuteOf(leave.EndTime);
    const bool absentMark = s.IsNowork;
    s.AbnorFlag = 1;
    s.Memo = leaveType.left(kMemoWidth);

    // A leave whose begin minute lies before OnTime covers the start; one whose end minute lies
    // after OffTime covers the end.
    const bool coversStart = b < s.OnTime, coversEnd = e > s.OffTime;
    const Seconds workLong = Seconds(s.WorkLong) * 60;
    LeaveOnShift on;
    if (coversStart && coversEnd) {
        on = {workLong, Real(s.Workday)};
    } else {
        // For an instance from 08:00 to 17:00 with WorkLong 480 and Workday 1: leave from 13:00 to
        // 18:00 covers the end and gives 17:00 - 13:00 = 14400 s and 0.5 days. Leave from 10:00 to
        // 12:00 gives 7200 s and 0.25 days. Leave from 07:00 to 12:00 gives 14400 s, measured from
        // OnTime.
        on.minutesAsSeconds = coversStart ? e - s.OnTime : coversEnd ? s.OffTime - leave.BeginTime : e - leave.BeginTime;
        // An instance without length has no share of work days.
        on.workdays = workLong > 0 ? Real(s.Workday) * Real(on.minutesAsSeconds) / Real(workLong) : 0;
        // Leave from 08:30 to 17:00 gives 30600 s, which is more than 28800, so it is capped at
        // the full length and one work day.
        if (workLong < on.minutesAsSeconds)
            on = {workLong, Real(s.Workday)};
    }
    s.MemoTime = clockDuration(on.minutesAsSeconds);

    // A leave beginning exactly at OnTime also excuses a missing check-in and lateness.
    if (coversStart || b == s.OnTime) {
        if (s.IsNoIn) {
            s.IsNoIn = false;
            --acc.Noin;
        }
        takeBack(items, s, s.TLate, acc.Latetime, personnel::ItemLate, acc);
    } else if (!s.AOntime && !s.IsNoIn) { // leave later in the instance still asks for the check-in
        s.IsNoIn = true;
        s.AbnorFlag = 1;
        ++acc.Noin;
    }
    if (coversEnd || e == s.OffTime) {
        if (s.IsNoOut) {
            s.IsNoOut = false;
            --acc.Noout;
        }
        takeBack(items, s, s.TEarly, acc.Earlytime, personnel::ItemEarly, acc);
    } else if (!s.AOfftime && !s.IsNoOut) {
        s.IsNoOut = true;
        s.AbnorFlag = 1;
        ++acc.Noout;
    }

    const Real minutes = Real(on.minutesAsSeconds) / 60;
    if (absentMark) {
        // A leave touching only the end of an absent instance (P 0) clears the mark with nothing
        // taken off the absence.
        s.IsNowork = false;
        // An absent instance loses its absence mark, and the absence total shrinks by the leave's
        // measure.
        acc.Absenttime -= items.measure(personnel::ItemAbsent, minutes, on.workdays);
    } else {
        // Otherwise the leave leaves attended time and work days, floored at 0.
        acc.Worktime = std::max<Real>(0, acc.Worktime - minutes / 60);
        st.AttendedDays = std::max<Real>(0, st.AttendedDays - on.workdays);
        acc.Actual -= items.measure(personnel::ItemNormal, minutes, on.workdays);
    }
    return on;
}

} // namespace

void CountLeave(RunContext &run, PersonContext &person, PersonStats &st)
{
    const ItemCounter items(run);
    TChstat &acc = st.acc;
    const int w = run.params.basePar.Workdaylong;
    for (const LeaveRecord &leave : run.repo.leaves(person.person.Userid, run.From, run.To)) {
        const LeaveClassRow *cls = leave.LeaveClassid == 0 ? nullptr : leaveClass(run, leave.LeaveClassid);
        const QString leaveType = leave.LeaveClassid == 0 ? run.texts.beaway : cls ? cls->Classname : QString();
        if (leaveType.isEmpty())
            continue; // a class that no longer exists
        const Seconds b = minuteOf(leave.BeginTime), e = minuteOf(leave.EndTime);
        Seconds leaveSeconds = 0;
        Real leaveWorkdays = 0;
        for (ShiftInstance &s : person.MemTab) {
            // The instance is skipped only when it ends before the leave begins or starts after it
            // ends.
            if (s.OffTime < b || s.OnTime > e)
                continue; // touching counts
            const LeaveOnShift on = layOver(run, leave, leaveType, s, st);
            leaveSeconds += on.minutesAsSeconds;
            leaveWorkdays += on.workdays;
        }

        const Real leaveMinutes = Real(leaveSeconds) / 60;
        if (cls) {
            if (cls->IsLeave)
                acc.Leave += items.measure(personnel::ItemLeave, leaveMinutes, leaveWorkdays);
            // A class counted by times adds 1 per record; otherwise the amount is work days when
            // Units is 2 and minutes for any other unit, both converted by the class.
            const Real amount = cls->IsTimes ? 1
                                : cls->Units == 2 ? ConvertByLeaveClass(w, *cls, KindWorkDays, leaveWorkdays)
                                                  : ConvertByLeaveClass(w, *cls, KindMinutes, leaveMinutes);
            st.addToColumn(run.statColumn(cls->Classname), amount);
        } else {
            // Class 0 is a business trip: its work days and measure go to the trip totals.
            st.TripDays += leaveWorkdays;
            acc.Busyleave += items.measure(personnel::ItemBLeave, leaveMinutes, leaveWorkdays);
        }

        TMemAbnorRow a;
        a.Uid = person.Uid;
        a.UidS = uidText(leave.Userid);
        a.Userid = leave.Userid;
        a.Ucode = person.Ucode;
        a.Udept = person.person.Deptname;
        a.Uname = person.person.Name;
        a.Begintime = secondText(leave.BeginTime);
        a.Endtime = secondText(leave.EndTime);
        a.Timelong = SpanToText(leave.EndTime - leave.BeginTime);
        a.Worklong = SpanToText(leaveSeconds);
        // The work days are rounded in tenths: 0.37 becomes 3.7, rounds to 4, and is written as
        // 0.4.
        a.Workday = double(roundHalfEvenL(leaveWorkdays / Real(0.1)) * Real(0.1));
        a.Abnorshow = leaveType;
        a.Remark = leave.Whys;
        run.results.MemAbnor->append(std::move(a));
    }
}

} // namespace attendance
