/*
 * Rebuilds one person's statistics from saved shift rows and intervals, with the rules and
 * conversions the run uses. Each shift adds scheduled and normal time. An absent shift adds only
 * absence; any other shift adds actual time, lateness, early leaving, overtime split into levels
 * by day kind, missing punches, worked hours, its period column and any work code. A shift with a
 * leave note takes its time back out of actual and books it as business leave, a named leave class
 * or plain leave. Intervals then add free overtime or remove away time for scheduled people, and
 * add hours for people without a schedule. The totals end in finishPersonStats.
 */
#include "attendance/results/SavedStatistics.h"

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/DayKinds.h"
#include "attendance/engine/OvertimeLevels.h"
#include "attendance/engine/StatAccumulator.h"
#include "platform/Rounding.h"

namespace attendance {

namespace {

// Case-insensitive lookup; the first class with the name wins, and nullptr means the name is
// unknown.
const LeaveClassRow *leaveClassNamed(const RunContext &run, const QString &name)
{
    for (const LeaveClassRow &c : run.leaveClasses)
        if (c.Classname.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const WorkCodeRow *workCodeNamed(const RunContext &run, const QString &name)
{
    for (const WorkCodeRow &w : run.workCodes)
        if (w.Workname.compare(name, Qt::CaseInsensitive) == 0)
            return &w;
    return nullptr;
}

// A work code counted by times adds 1 per occurrence. Any other code adds the workdays and minutes
// rounded by its own units, step and rounding rule.
void addWorkCode(PersonStats &st, const RunContext &run, const WorkCodeRow &code, Real workdays, Real minutes)
{
    const Real amount = code.IsTimes ? 1
                                     : RoundByUnits(run.params.basePar.Workdaylong, code.Units, code.SRControl,
                                                    code.MinUnit, workdays, minutes);
    st.addToColumn(run.statColumn(code.Workname), amount);
}

// The hours of a no-schedule interval on its first day's column of the person's MemDayHour row.
void addDayHours(RunContext &run, const PersonContext &person, const QString &begin, Real hours, SavedStatNotes &notes)
{
    // The column is the day's place in the range, counting from 1. For example, an interval
    // beginning on the third day of the range gives n = 3 and cell Day[2]. A day that does not
    // parse gives n = 0 and is reported like a day outside the month.
    const auto day = parseDayText(begin.left(10));
    const int n = day ? int(*day - run.From + 1) : 0;
    if (n < 1 || n > 31) {
        notes.dayOutsideMonth = true;
        return;
    }
    // A person without a MemDayHour row is skipped quietly, without a note.
    if (person.memDayHourRow < 0)
        return;
    run.results.MemDayHour->edit(person.memDayHourRow, [&](TMemDayHourRow &row) {
        double &cell = row.Day[std::size_t(n - 1)];
        // The cell is rounded half-even to two decimals after each addition, so several intervals
        // on one day round at every step.
        cell = double(platform::roundHalfEven((cell + double(hours)) * 100)) / 100;
    });
}

} // namespace

Real spanDays(const QString &text)
{
    // The hours may run past 24. For example, "25:30:00" gives (25×3600 + 30×60) / 86400 = 1.0625
    // days. Any part that is not an integer, or a count of parts other than three, gives 0.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return 0;
    bool ok[3] = {};
    const qint64 h = parts[0].toLongLong(&ok[0]), m = parts[1].toLongLong(&ok[1]), s = parts[2].toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return 0;
    return Real(h * 3600 + m * 60 + s) / Real(kSecondsPerDay);
}

void StatSavedUser(RunContext &run, const PersonContext &person, const std::vector<TMemUClassRow> &shifts,
                   const std::vector<TMemAbnorRow> &intervals, const std::vector<HolidayRow> &holidays,
                   SavedStatNotes &notes)
{
    PersonStats st(run);
    TChstat &acc = st.acc;
    acc.Userid = person.person.Userid;
    const ItemCounter items(run);
    const personnel::TBasePar &bp = run.params.basePar;
    // When an item is counted by occurrences, each occurrence adds 1 whatever its length;
    // otherwise the converted amount is added.
    auto counted = [&](int item, Real amount) { return items.countsOccurrences(item) ? Real(1) : amount; };

    for (const TMemUClassRow &r : shifts) {
        // Scheduled days and normal time count every shift, the absent ones too. Only shifts that
        // are not absent count as attended and actual.
        st.ScheduledDays += r.Workday;
        acc.Normal += items.measure(personnel::ItemNormal, r.WorkLong, r.Workday);
        if (r.IsNowork) {
            acc.Absenttime += items.measure(personnel::ItemAbsent, r.WorkLong, r.Workday);
            continue;
        }
        st.AttendedDays += r.Workday;
        acc.Actual += items.measure(personnel::ItemNormal, r.WorkLong, r.Workday);
        const Real late = spanDays(r.TLate), early = spanDays(r.TEarly), added = spanDays(r.TAdd);
        if (!r.TLate.isEmpty())
            acc.Latetime += counted(personnel::ItemLate, items.convert(KindDaySpan, personnel::ItemLate, late));
        if (!r.TEarly.isEmpty())
            acc.Earlytime += counted(personnel::ItemEarly, items.convert(KindDaySpan, personnel::ItemEarly, early));
        if (!r.TAdd.isEmpty()) {
            const auto day = parseDayText(r.UDate);
            const DayKind kind = day ? GetDayKind(*day, holidays, bp.RestDays) : WorkDay;
            // Counted overtime adds one to the total and one to the level of the day kind.
            // Measured overtime is converted from minutes to hours by the item's units and split
            // into three levels, with the day kind shifted by one to fit SplitOvertimeLevels.
            if (items.countsOccurrences(personnel::ItemOvertime)) {
                acc.Overtime += 1;
                acc.level(kind) += 1;
            } else {
                const int units = run.params.rules[personnel::ItemOvertime].Units;
                const Real amount = items.convert(KindMinutes, personnel::ItemOvertime, added * 1440);
                const auto levels = SplitOvertimeLevels(bp, units, overtimeHours(units, bp.Workdaylong, amount), kind + 1);
                acc.Overtime1 += levels[0];
                acc.Overtime2 += levels[1];
                acc.Overtime3 += levels[2];
            }
        }
        acc.Noin += r.IsNoIn ? 1 : 0;
        acc.Noout += r.IsNoOut ? 1 : 0;
        // A saved shift row shows the presence in AWorktime and the worked time in UWorktime (as
        // the result rows do): read the other way round, they would sum each other's hours.
        if (!r.IsOverTime && !r.UWorktime.isEmpty())
            acc.Worktime += spanDays(r.UWorktime) * 24;
        if (!r.AWorktime.isEmpty())
            acc.UWorktime += spanDays(r.AWorktime);
        // A period name with no statistics column is noted once, however many shifts name it.
        if (!st.addToColumn(run.statColumn(r.TimeName), 1) && !notes.unknownColumns.contains(r.TimeName))
            notes.unknownColumns << r.TimeName;
        if (!r.UWorkname.isEmpty())
            if (const WorkCodeRow *code = workCodeNamed(run, r.UWorkname))
                addWorkCode(st, run, *code, r.Workday, r.WorkLong - late * 1440 - early * 1440 + added * 1440);
        if (!r.Memo.isEmpty()) {
            const Real m = spanDays(r.MemoTime) * 1440;
            // A leave-noted shift takes back its attended day, with a floor of 0, and takes the
            // noted minutes off actual time.
            st.AttendedDays = std::max<Real>(st.AttendedDays - r.Workday, 0);
            acc.Actual -= counted(personnel::ItemNormal, items.convert(KindMinutes, personnel::ItemNormal, m));
            // Only the business-leave text skips the class lookup. A leave note that matches no
            // class still counts as plain leave.
            const LeaveClassRow *cls = r.Memo == run.texts.beaway ? nullptr : leaveClassNamed(run, r.Memo);
            if (r.Memo == run.texts.beaway) {
                acc.Busyleave += counted(personnel::ItemBLeave, items.convert(KindMinutes, personnel::ItemBLeave, m));
            } else if (cls) {
                if (cls->IsLeave)
                    acc.Leave += counted(personnel::ItemLeave, items.convert(KindMinutes, personnel::ItemLeave, m));
                // A class counted by times adds 1 to its own column; any other class adds its
                // minutes converted by the class's rule.
                st.addToColumn(run.statColumn(cls->Classname),
                               cls->IsTimes ? 1 : ConvertByLeaveClass(bp.Workdaylong, *cls, KindMinutes, m));
            } else {
                acc.Leave += counted(personnel::ItemLeave, items.convert(KindMinutes, personnel::ItemLeave, m));
            }
        }
    }

    const auto &statuses = run.params.statuses;
    for (const TMemAbnorRow &a : intervals) {
        const Real t = spanDays(a.Timelong);
        // Status 3 is free overtime and status 2 is time out. Both status 2 and any named status
        // from 4 upward take their time off the worked hours. For people without a schedule, only
        // the no-schedule interval text adds hours.
        if (person.person.ClassFlag != 0) {
            if (a.Abnorshow == statuses[3].StatusText) {
                acc.Freeovertime += counted(personnel::ItemFreeOT, items.convert(KindDaySpan, personnel::ItemFreeOT, t));
            } else if (a.Abnorshow == statuses[2].StatusText) {
                acc.Worktime -= t * 24;
                acc.Awaytime += counted(personnel::ItemOut, items.convert(KindDaySpan, personnel::ItemOut, t));
            } else {
                // The named statuses are those from 4 up to the first status whose text is its own
                // number.
                for (int s = 4; s < terminals::kStatusCount; ++s) {
                    const QString &name = statuses[std::size_t(s)].StatusText;
                    if (name == QString::number(s))
                        break; // an unnamed status ends the named ones
                    if (name != a.Abnorshow)
                        continue;
                    acc.Worktime -= t * 24;
                    st.addToColumn(run.statColumn(name),
                                   counted(personnel::ItemOut, items.convert(KindDaySpan, personnel::ItemOut, t)));
                }
            }
        } else if (a.Abnorshow == run.texts.scheduleType1) {
            acc.Worktime += t * 24;
            acc.UWorktime += t;
            // Per-day hours are kept only for a range that is not long, since MemDayHour has 31
            // day cells.
            if (!run.LongRange)
                addDayHours(run, person, a.Begintime, t * 24, notes);
            if (const WorkCodeRow *code = workCodeNamed(run, a.Remark))
                addWorkCode(st, run, *code, 0, t * 1440);
        }
    }

    finishPersonStats(run, person, st);
    // Unlike a run, the reloaded worked hours are shown as computed, also when negative.
    if (acc.Worktime < 0) {
        // The edit goes to the last MemStat row, so it must come right after finishPersonStats,
        // with no row added in between.
        auto &stat = *run.results.MemStat;
        stat.edit(stat.rowCount() - 1, [&](platform::DynamicRow &row) { row[StatWorktime] = double(acc.Worktime); });
    }
}

} // namespace attendance
