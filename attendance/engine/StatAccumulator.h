#pragma once

#include "attendance/engine/RunContext.h"
#include "attendance/engine/UnitConversion.h"

#include <vector>

namespace attendance {

// The totals of the person being computed, each in its item's unit (or a count of occurrences).
struct TChstat {
    QString Userid;
    Real Normal = 0;
    Real Actual = 0;
    Real Latetime = 0;
    Real Earlytime = 0;
    Real Leave = 0;
    Real Absenttime = 0;
    Real Overtime = 0; // shift instances with overtime, when the Overtime item counts occurrences
    Real Overtime1 = 0, Overtime2 = 0, Overtime3 = 0;
    Real Freeovertime = 0;
    int Noin = 0, Noout = 0;
    Real Awaytime = 0;
    Real Busyleave = 0;
    Real Worktime = 0;  // hours
    Real UWorktime = 0; // days while summing, hours at the end
    Real Attrate = 0;

    Real &level(int dayKind); // Overtime1 for a work day, 2 rest day, 3 holiday
};

// One person's statistics under way: the totals, the work-day sums of this person only and the
// run-time columns of the person's MemStat row (by column position).
struct PersonStats {
    explicit PersonStats(const RunContext &run);

    TChstat acc;
    Real ScheduledDays = 0; // Workday of every shift instance
    Real AttendedDays = 0;  // Workday of instances not absent, less leave on them; never below 0
    Real TripDays = 0;
    std::vector<Real> columns;

    // Adds to a run-time column (RunContext::statColumn); false when there is none.
    bool addToColumn(int column, Real amount);
};

// The amounts of the items, by their rules.
class ItemCounter {
public:
    explicit ItemCounter(const RunContext &run) : m_rules(run.params.rules), m_workday(run.params.basePar.Workdaylong) {}

    bool countsOccurrences(int item) const { return m_rules[std::size_t(item)].Istimes; }
    // ConvertByRule with the run's rules.
    Real convert(int kind, int item, Real v) const { return ConvertByRule(m_rules, m_workday, kind, item, v); }
    // An occurrence or a duration: 1 for an item that counts occurrences, else the span converted.
    Real span(int item, Seconds duration) const
    {
        return countsOccurrences(item) ? 1 : convert(KindDaySpan, item, daySpan(duration));
    }
    // Time measured by minutes or by work days, as the item's Units choose.
    Real measure(int item, Real minutes, Real workdays) const
    {
        if (countsOccurrences(item))
            return 1;
        return m_rules[std::size_t(item)].Units == 2 ? convert(KindWorkDays, item, workdays)
                                                    : convert(KindMinutes, item, minutes);
    }
    int workdayLong() const { return m_workday; }
    const ItemRules &rules() const { return m_rules; }

private:
    const ItemRules &m_rules;
    int m_workday;
};

// The totals of items that round their sum (Isaddup, not counting occurrences) rounded once.
void RoundStatTotals(TChstat &acc, const ItemRules &rules);

// The end of a person's statistics: totals rounded, worked hours and presence to two decimals,
// the attendance rate; the person's rows in MemStat and in the database table MemStat.
void finishPersonStats(RunContext &run, const PersonContext &person, PersonStats &stats);

} // namespace attendance
