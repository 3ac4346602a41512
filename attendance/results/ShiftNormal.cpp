/*
 * Marks one evaluated shift as normal attendance and takes its findings back out of the person's
 * totals in MemStat. The shift's row is checked by canSetShiftNormal, and the person's statistics
 * row is found by text id or numeric id. The totals are read into an accumulator, and each finding
 * the shift carries is subtracted using the same conversions the statistics run applies. The
 * totals are then rounded and written back. Only after the statistics row is edited is the shift
 * row replaced, with its findings cleared, AbnorFlag 0 and Checked set. That makes a second call
 * on the same row refused.
 */
#include "attendance/results/ShiftNormal.h"

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/DayKinds.h"
#include "attendance/engine/OvertimeLevels.h"
#include "attendance/engine/StatAccumulator.h"
#include "attendance/engine/StatColumns.h"

namespace attendance {

namespace {

// A time text as a fraction of a day; 0 when empty or unreadable.
Real dayFraction(const QString &text)
{
    const auto s = parseClockText(text);
    return s ? Real(*s) / Real(kSecondsPerDay) : 0;
}

// A time text in hours to two decimals: R(t x 2400) / 100.
Real hoursOf(const QString &text)
{
    // For example, "07:30:00" gives 0.3125 days, then 750 after ×2400 and rounding, so 7.5 hours.
    return roundHalfEvenL(dayFraction(text) * 2400) / 100;
}

double twoDecimals(Real v)
{
    return double(roundHalfEvenL(v * 100) / 100);
}

std::optional<int> statRowOf(const TMemStat &stat, const TMemUClassRow &shift)
{
    // Text ids are compared only when MemStat has a UidS column and the shift has a Userid.
    // Otherwise the numeric Uid is compared. The first matching row wins.
    const int uidS = stat.fieldIndex(QStringLiteral("UidS"));
    for (int row = 0; row < stat.rowCount(); ++row) {
        if (uidS >= 0 && !shift.Userid.isEmpty()) {
            if (stat.value(row, uidS).toString() == shift.Userid)
                return row;
        } else if (stat.value(row, StatUid).toDouble() == shift.Uid) {
            return row;
        }
    }
    return std::nullopt;
}

Real get(const platform::DynamicRow &r, int column)
{
    return Real(r.value(column).toDouble());
}

} // namespace

ShiftNormalParams ShiftNormalParams::current(std::vector<HolidayRow> holidays)
{
    ShiftNormalParams p;
    p.basePar = personnel::BasePar;
    p.rules = personnel::StatRules;
    p.holidays = std::move(holidays);
    return p;
}

bool canSetShiftNormal(const TMemUClassRow &r)
{
    return r.AbnorFlag != 0 && r.Memo.isEmpty() && !r.IsOverTime && r.UWorkname.isEmpty();
}

ShiftNormalResult SetShiftNormal(TMemUClass &shifts, int shiftRow, TMemStat &stat, const ShiftNormalParams &p)
{
    // An index out of range or a row already made normal returns Refused before anything is read
    // or changed.
    if (shiftRow < 0 || shiftRow >= shifts.rowCount() || !canSetShiftNormal(shifts.row(shiftRow)))
        return ShiftNormalResult::Refused;
    // The row is worked on as a copy and written back in one edit at the end, so a NoPerson return
    // leaves the shift untouched.
    TMemUClassRow r = shifts.row(shiftRow);
    const auto statRow = statRowOf(stat, r);
    if (!statRow)
        return ShiftNormalResult::NoPerson;

    const ItemRules &rules = p.rules;
    const int workday = p.basePar.Workdaylong;
    auto counts = [&](int item) { return rules[std::size_t(item)].Istimes; };
    auto units = [&](int item) { return rules[std::size_t(item)].Units; };
    auto convert = [&](int kind, int item, Real v) { return ConvertByRule(rules, workday, kind, item, v); };
    // The amount of a whole-shift item: 1 when counted by times, WorkLong converted from minutes
    // for units 0 or 1, Workday for units 2, and 0 for any other unit.
    auto byLength = [&](int item) {
        if (counts(item))
            return Real(1);
        if (units(item) == 0 || units(item) == 1)
            return convert(KindMinutes, item, Real(r.WorkLong));
        if (units(item) == 2)
            return convert(KindWorkDays, item, Real(r.Workday));
        return Real(0);
    };

    const Real A = hoursOf(r.AWorktime);
    const Real U = hoursOf(r.UWorktime);
    // Normal is read only for the attendance rate; it is not written back, because a shift made
    // normal keeps its scheduled time.
    const platform::DynamicRow totals = stat.row(*statRow);
    TChstat acc;
    acc.Normal = get(totals, StatNormal);
    acc.Actual = get(totals, StatActual);
    acc.Latetime = get(totals, StatLatetime);
    acc.Earlytime = get(totals, StatEarlytime);
    acc.Absenttime = get(totals, StatAbsenttime);
    acc.Overtime = get(totals, StatOvertime);
    acc.Overtime1 = get(totals, StatOvertime1);
    acc.Overtime2 = get(totals, StatOvertime2);
    acc.Overtime3 = get(totals, StatOvertime3);
    acc.Noin = totals.value(StatNoin).toInt();
    acc.Noout = totals.value(StatNoout).toInt();
    acc.Worktime = get(totals, StatWorktime);
    acc.UWorktime = get(totals, StatUWorktime);

    // The full shift as a time text. For example, WorkLong 480 is 28800 seconds.
    const QString fullShift = clockText(Seconds(r.WorkLong) * 60);
    // An absent shift carries no lateness or punch findings to undo. Its absence moves to actual
    // time, and both worked times become the full shift.
    if (r.IsNowork) {
        acc.Absenttime -= byLength(personnel::ItemAbsent);
        acc.Actual += byLength(personnel::ItemNormal);
        r.AWorktime = fullShift;
        r.UWorktime = fullShift;
        r.IsNowork = false;
    } else {
        if (!r.TLate.isEmpty()) {
            acc.Latetime -= counts(personnel::ItemLate) ? 1 : convert(KindDaySpan, personnel::ItemLate, dayFraction(r.TLate));
            r.TLate.clear();
        }
        if (!r.TEarly.isEmpty()) {
            acc.Earlytime -=
                counts(personnel::ItemEarly) ? 1 : convert(KindDaySpan, personnel::ItemEarly, dayFraction(r.TEarly));
            r.TEarly.clear();
        }
        if (!r.TAdd.isEmpty()) {
            const auto day = parseDayText(r.UDate);
            const DayKind kind = day ? GetDayKind(*day, p.holidays, p.basePar.RestDays) : WorkDay;
            if (counts(personnel::ItemOvertime)) {
                acc.Overtime -= 1;
                acc.level(kind) -= 1;
            } else {
                const int otUnits = units(personnel::ItemOvertime);
                const Real amount = convert(KindMinutes, personnel::ItemOvertime, dayFraction(r.TAdd) * 1440);
                // The same split the run made for this overtime, recomputed from the row and
                // subtracted level by level. It matches only while the rules and holidays are the
                // ones the totals were built with.
                const auto levels = SplitOvertimeLevels(p.basePar, otUnits, overtimeHours(otUnits, workday, amount), kind + 1);
                acc.Overtime1 -= levels[0];
                acc.Overtime2 -= levels[1];
                acc.Overtime3 -= levels[2];
            }
            r.TAdd.clear();
        }
        if (r.IsNoIn) {
            acc.Noin -= 1;
            r.IsNoIn = false;
        }
        if (r.IsNoOut) {
            acc.Noout -= 1;
            r.IsNoOut = false;
        }
        r.AWorktime = fullShift; // IsOverTime is false: the enabling rule holds
    }
    // Rounding is applied after all the subtractions, so the written totals follow the items'
    // steps again.
    RoundStatTotals(acc, rules);

    const Real lengthHours = Real(r.WorkLong) / 60;
    stat.edit(*statRow, [&](platform::DynamicRow &row) {
        row[StatActual] = double(acc.Actual);
        row[StatLatetime] = double(acc.Latetime);
        row[StatEarlytime] = double(acc.Earlytime);
        row[StatAbsenttime] = double(acc.Absenttime);
        // The overtime total is rebuilt from the levels and their weights, not from a subtraction.
        // For example, levels 2, 1, 0 with weights 1.5, 2, 3 give 5.
        row[StatOvertime] = double(acc.Overtime1 * p.basePar.WOvertime + acc.Overtime2 * p.basePar.HOvertime
                                   + acc.Overtime3 * p.basePar.FOvertime);
        row[StatOvertime1] = double(acc.Overtime1);
        row[StatOvertime2] = double(acc.Overtime2);
        row[StatOvertime3] = double(acc.Overtime3);
        row[StatNoin] = acc.Noin;
        row[StatNoout] = acc.Noout;
        // The worked hours follow the row: its former worked time replaced by the full shift.
        row[StatWorktime] = twoDecimals(acc.Worktime - A + lengthHours);
        row[StatUWorktime] = twoDecimals(acc.UWorktime - U + lengthHours);
        // The rate is a whole percent of actual over normal, for example 21 of 22 gives 95. A
        // normal time of 0 gives 0 instead of a division.
        row[StatAttrate] = acc.Normal != 0 ? double(roundHalfEvenL(acc.Actual * 100 / acc.Normal)) : 0.0;
    });
    // AbnorFlag 0 makes canSetShiftNormal false, which is what refuses a second call on the row.
    r.AbnorFlag = 0;
    r.Checked = true;
    shifts.edit(shiftRow, [&](TMemUClassRow &m) { m = r; });
    return ShiftNormalResult::Done;
}

} // namespace attendance
