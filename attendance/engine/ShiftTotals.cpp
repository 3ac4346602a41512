/*
 * Adds one non-absent shift instance to a person's totals and writes the derived AWorktime back
 * into the instance. For overtime periods of people flagged Isovertime it also writes back TAdd.
 * Work codes are looked up by name in the run. Overtime is either counted as occurrences, or
 * converted and split into three levels by the kind of day.
 */
#include "attendance/engine/ShiftTotals.h"

#include "attendance/engine/DayKinds.h"
#include "attendance/engine/OvertimeLevels.h"

namespace attendance {

namespace {

// Case-insensitive linear search: the first matching code wins, and nullptr means the instance's
// UWorkname gets no column.
const WorkCodeRow *workCodeNamed(const RunContext &run, const QString &name)
{
    for (const WorkCodeRow &w : run.workCodes)
        if (w.Workname.compare(name, Qt::CaseInsensitive) == 0)
            return &w;
    return nullptr;
}

} // namespace

void TotalShift(RunContext &run, const Person &person, ShiftInstance &s, PersonStats &st)
{
    const personnel::TBasePar &bp = run.params.basePar;
    const ItemCounter items(run);
    TChstat &acc = st.acc;

    st.AttendedDays += s.Workday;
    acc.Actual += items.measure(personnel::ItemNormal, s.WorkLong, s.Workday);

    st.addToColumn(run.statColumn(s.TimeName), 1);

    const Seconds lateAndEarly = s.TLate.value_or(0) + s.TEarly.value_or(0);
    if (!s.UWorkname.isEmpty()) {
        if (const WorkCodeRow *code = workCodeNamed(run, s.UWorkname)) {
            // Example: WorkLong 480, TLate 00:10:00, TEarly empty and TAdd 00:30:00 give 28800 -
            // 600 + 1800 = 30000 s, passed on as 500 minutes unless the code counts occurrences.
            const Seconds worked = Seconds(s.WorkLong) * 60 - lateAndEarly + s.TAdd.value_or(0);
            st.addToColumn(run.statColumn(code->Workname),
                           code->IsTimes ? 1
                                         : RoundByUnits(bp.Workdaylong, code->Units, code->SRControl, Real(code->MinUnit),
                                                        s.Workday, Real(worked) / 60));
        }
    }

    Seconds worked = Seconds(s.WorkLong) * 60 - lateAndEarly;
    if (s.IsOverTime) {
        // The whole time worked on an overtime period is overtime, not worked hours.
        worked += s.TAdd.value_or(0);
        // Only a person flagged Isovertime has TAdd replaced by the whole time worked; otherwise
        // TAdd keeps its own value, and in both cases nothing goes to Worktime.
        if (person.Isovertime)
            s.TAdd = clockDuration(worked);
    } else {
        acc.Worktime += Real(worked) / 3600;
        s.AWorktime = clockDuration(worked);
    }

    // TAdd may have been set just above, so an overtime period of an Isovertime person reaches
    // this point carrying its whole worked time.
    if (s.TAdd) {
        const DayKind kind = GetDayKind(s.UDate, run.reference.holidaysUpTo(run.To + 1), bp.RestDays);
        if (items.countsOccurrences(personnel::ItemOvertime)) {
            acc.Overtime += 1;
            acc.level(kind) += 1;
        } else {
            const int units = run.params.rules[personnel::ItemOvertime].Units;
            const Real amount = items.convert(KindMinutes, personnel::ItemOvertime, Real(*s.TAdd) / 60);
            // TAdd is converted from seconds to minutes before the unit conversion, and the day
            // kind is passed shifted by one, unlike acc.level(kind) in the counting branch.
            const auto levels = SplitOvertimeLevels(bp, units, overtimeHours(units, bp.Workdaylong, amount), kind + 1);
            acc.Overtime1 += levels[0];
            acc.Overtime2 += levels[1];
            acc.Overtime3 += levels[2];
        }
    }
}

} // namespace attendance
