/*
 * Judges one shift instance against its actual punches and adds to the person's totals. The
 * scheduled work days and normal time always count. If the shift counts as absent, it is marked so
 * and the call returns true. Otherwise check-in and check-out are judged separately, recording
 * lateness, early leaving, a missing punch or overtime in TAdd. The presence time is stored when
 * both punches exist, and the call returns false.
 */
#include "attendance/engine/ShiftEvaluation.h"

namespace attendance {

bool EvaluateShift(const RunContext &run, const Person &person, ShiftInstance &s, PersonStats &st)
{
    const personnel::TBasePar &bp = run.params.basePar;
    const ItemCounter items(run);
    TChstat &acc = st.acc;

    st.ScheduledDays += s.Workday;
    acc.Normal += items.measure(personnel::ItemNormal, s.WorkLong, s.Workday);

    const bool inMissing = !s.AOntime, outMissing = !s.AOfftime;
    // A shift is absent with no punch at all, or when a required punch is missing and the
    // parameters do not allow that punch to be missing.
    if ((inMissing && outMissing) || (inMissing && s.OnFlag && !bp.Noclockin) || (outMissing && s.OffFlag && !bp.Noclockout)) {
        s.IsNowork = true;
        s.AbnorFlag = 1;
        acc.Absenttime += items.measure(personnel::ItemAbsent, s.WorkLong, s.Workday);
        return true;
    }

    if (inMissing) {
        if (s.OnFlag) { // the parameters count a missing check-in as lateness
            const Seconds late = Seconds(bp.Latetime) * 60;
            s.TLate = clockDuration(late);
            s.AbnorFlag = 1;
            acc.Latetime += items.span(personnel::ItemLate, late);
        } else {
            s.IsNoIn = true;
            s.AbnorFlag = 1;
            ++acc.Noin;
        }
    } else if (!s.IsFreeTime) {
        // Lateness is the whole delay, allowance included; a delay of exactly the allowance is not.
        const Seconds d = *s.AOntime - s.OnTime;
        // Example: with an allowance of 5 minutes, a delay of 300 s is not late. A delay of 301 s
        // sets TLate to 00:05:01 and counts all 301 s.
        if (d > Seconds(s.LateTime) * 60) {
            s.TLate = clockDuration(d);
            s.AbnorFlag = 1;
            acc.Latetime += items.span(personnel::ItemLate, d);
        } else if (person.Isovertime && bp.IsovertimeIn && d <= -Seconds(bp.OvertimeIn) * 60) {
            // With OvertimeIn 0 even a punctual check-in writes TAdd ("00:00:00").
            s.AbnorFlag = 1;
            // With DeductIn, only the time beyond OvertimeIn counts. Arriving 30 minutes early
            // with OvertimeIn 10 gives 20 minutes, or 30 minutes without DeductIn.
            s.TAdd = clockDuration(bp.DeductIn ? -d - Seconds(bp.OvertimeIn) * 60 : -d);
        }
    }

    if (!outMissing) {
        Seconds d = s.OffTime - *s.AOfftime;
        if (s.IsFreeTime && s.AOntime) // judged by its length
            d = (s.OffTime - s.OnTime) - (*s.AOfftime - *s.AOntime);
        if (d > Seconds(s.EarlyTime) * 60) {
            s.TEarly = clockDuration(d);
            s.AbnorFlag = 1;
            acc.Earlytime += items.span(personnel::ItemEarly, d);
        } else if (!s.IsFreeTime && person.Isovertime && bp.Isovertime && d <= -Seconds(bp.Overtime) * 60) {
            s.AbnorFlag = 1;
            const Seconds after = bp.DeductOut ? -d - Seconds(bp.Overtime) * 60 : -d;
            // Check-out overtime is added to any TAdd from check-in: 20 and 15 minutes give 35.
            s.TAdd = clockDuration(s.TAdd ? after + *s.TAdd : after);
        }
    } else if (s.OffFlag) { // the parameters count a missing check-out as early leaving
        const Seconds early = Seconds(bp.Leavetime) * 60;
        s.TEarly = clockDuration(early);
        s.AbnorFlag = 1;
        acc.Earlytime += items.span(personnel::ItemEarly, early);
    } else {
        s.IsNoOut = true;
        s.AbnorFlag = 1;
        ++acc.Noout;
    }

    if (s.AOntime && s.AOfftime) {
        // Presence is check-out minus check-in with breaks included. It is stored as UWorktime and
        // added to the person's total.
        const Seconds presence = *s.AOfftime - *s.AOntime;
        s.UWorktime = clockDuration(presence);
        acc.UWorktime += daySpan(presence);
    }
    return false;
}

} // namespace attendance
