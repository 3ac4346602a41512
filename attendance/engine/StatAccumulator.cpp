/*
 * Turns one person's summed attendance into output rows. TChstat picks an overtime level by day
 * kind, and PersonStats sums run-time columns by position. finishPersonStats then rounds the
 * totals by item rule, derives worked hours and the attendance rate, and writes the person both as
 * a MemStat memory row and as a database MemStat row. PersonStats sizes its columns from the same
 * RunContext layout that finishPersonStats walks, so both must come from one run.
 */
#include "attendance/engine/StatAccumulator.h"

#include <algorithm>

namespace attendance {

Real &TChstat::level(int dayKind)
{
    // dayKind 2 gives Overtime3 and 1 gives Overtime2; every other value, including negative or
    // unexpected ones, falls to Overtime1.
    return dayKind == 2 ? Overtime3 : dayKind == 1 ? Overtime2 : Overtime1;
}

// One zero per column of the layout (uidS + 1), fixed columns included, so a layout position
// indexes this vector directly.
PersonStats::PersonStats(const RunContext &run) : columns(std::size_t(run.statLayout.columnCount()), 0) {}

bool PersonStats::addToColumn(int column, Real amount)
{
    // Negative or past-the-end positions are refused instead of indexed, and the caller learns of
    // it through the false result.
    if (column < 0 || std::size_t(column) >= columns.size())
        return false;
    columns[std::size_t(column)] += amount;
    return true;
}

void RoundStatTotals(TChstat &acc, const ItemRules &rules)
{
    // Applies one item's rule to each listed total: four-decimal rounding first, then stepping to
    // the rule's MinUnit in the SRControl mode.
    auto round = [&](int item, std::initializer_list<Real *> totals) {
        const personnel::TRULE &r = rules[std::size_t(item)];
        // Only items that round their sum are touched; occurrence counts stay as counted, and an
        // SRControl outside 0..2 leaves the totals as summed.
        if (!r.Isaddup || r.Istimes || r.SRControl < 0 || r.SRControl > 2)
            return;
        for (Real *t : totals)
            *t = StepRounding(FourDecimalRounding(*t), r.MinUnit, r.SRControl);
    };
    // Normal and Actual share the Normal item's rule; the overtime levels are rounded one by one
    // here, before they are weighted below.
    round(personnel::ItemNormal, {&acc.Normal, &acc.Actual});
    round(personnel::ItemLate, {&acc.Latetime});
    round(personnel::ItemEarly, {&acc.Earlytime});
    round(personnel::ItemBLeave, {&acc.Busyleave});
    round(personnel::ItemLeave, {&acc.Leave});
    round(personnel::ItemAbsent, {&acc.Absenttime});
    round(personnel::ItemOut, {&acc.Awaytime});
    round(personnel::ItemOvertime, {&acc.Overtime, &acc.Overtime1, &acc.Overtime2, &acc.Overtime3});
    round(personnel::ItemFreeOT, {&acc.Freeovertime});
}

namespace {

double twoDecimals(Real v)
{
    // Scale by 100, round half to even, scale back: for example 2.3456 → 234.56 → 235 → 2.35.
    return double(roundHalfEvenL(v * 100) / 100);
}

} // namespace

void finishPersonStats(RunContext &run, const PersonContext &person, PersonStats &st)
{
    TChstat &acc = st.acc;
    RoundStatTotals(acc, run.params.rules);
    acc.Worktime = roundHalfEvenL(acc.Worktime * 100) / 100;
    // UWorktime is summed in days; times 24 gives hours before rounding, so 0.5 days becomes 12.00
    // hours.
    acc.UWorktime = roundHalfEvenL(acc.UWorktime * 24 * 100) / 100;
    // Attended plus trip days over scheduled days, as a whole percent: 18 attended + 2 trip over
    // 21 scheduled → 95.238 → 95. With no scheduled days the rate is 0, which avoids a division by
    // zero.
    acc.Attrate = st.ScheduledDays != 0 ? roundHalfEvenL((st.AttendedDays + st.TripDays) / st.ScheduledDays * 100) : 0;
    // Trip days add to attended days, so the ratio can pass 100; the cap keeps the rate at 100 at
    // most.
    acc.Attrate = std::min<Real>(acc.Attrate, 100);

    const personnel::TBasePar &bp = run.params.basePar;
    // Each level is weighted by its base-parameter factor, for example 2 × 1.5 + 4 × 2 + 0 × 3 =
    // 11; the same value goes to both rows.
    const Real weightedOvertime = acc.Overtime1 * bp.WOvertime + acc.Overtime2 * bp.HOvertime + acc.Overtime3 * bp.FOvertime;

    const StatColumnLayout &l = run.statLayout;
    platform::DynamicRow row;
    row.reserve(l.columnCount());
    // Every column starts at 0.0, so run-time columns with no sum still hold a number; the fixed
    // slots are overwritten below.
    for (int c = 0; c < l.columnCount(); ++c)
        row.append(QVariant(0.0));
    // Lsh gets an integer 0 instead of the float default.
    row[StatLsh] = QVariant(qint64(0));
    row[StatUdept] = person.person.Deptname;
    row[StatUcode] = person.Ucode;
    row[StatUid] = person.Uid;
    row[StatUname] = person.person.Name;
    row[StatNormal] = double(acc.Normal);
    row[StatActual] = double(acc.Actual);
    row[StatLatetime] = double(acc.Latetime);
    row[StatEarlytime] = double(acc.Earlytime);
    row[StatAbsenttime] = double(acc.Absenttime);
    row[StatOvertime] = double(weightedOvertime);
    row[StatOvertime1] = double(acc.Overtime1);
    row[StatOvertime2] = double(acc.Overtime2);
    row[StatOvertime3] = double(acc.Overtime3);
    row[StatFreeovertime] = double(acc.Freeovertime);
    row[StatNoin] = acc.Noin;
    row[StatNoout] = acc.Noout;
    row[StatAwaytime] = double(acc.Awaytime);
    row[StatBusyleave] = double(acc.Busyleave);
    row[StatLeave] = double(acc.Leave);
    // Negative worked hours show as 0 in the memory row only.
    row[StatWorktime] = double(std::max<Real>(acc.Worktime, 0));
    row[StatUWorktime] = double(acc.UWorktime);
    row[StatAttrate] = double(acc.Attrate);
    // Run-time columns from the first leave class up to UidS come from the person's sums: period
    // columns become whole numbers (int truncates), and the rest are rounded to two decimals.
    for (int c = l.firstLeaveClass; c < l.uidS; ++c) {
        const bool period = c >= l.firstPeriod && c < l.firstPeriod + l.periodCount;
        const Real v = st.columns[std::size_t(c)];
        row[c] = period ? QVariant(int(v)) : QVariant(twoDecimals(v));
    }
    // The statistics keep the id as stored ("00123"): the grid's export writes it from here.
    row[l.uidS] = person.person.Userid;
    run.results.MemStat->append(std::move(row));

    SqlMemStatRow sql;
    // The database row takes the Userid that StatUser copied into the totals, not Ucode or Uid.
    sql.Userid = acc.Userid;
    sql.Udept = person.person.Deptname;
    sql.Uname = person.person.Name;
    sql.Normal = double(acc.Normal);
    sql.Actual = double(acc.Actual);
    sql.Latetime = double(acc.Latetime);
    sql.Earlytime = double(acc.Earlytime);
    sql.Absenttime = double(acc.Absenttime);
    // The same overtime as the memory row: the weighted levels, whether the item measures time or
    // counts occurrences.
    sql.Overtime = double(weightedOvertime);
    sql.Freeovertime = double(acc.Freeovertime);
    sql.Leave = double(acc.Leave);
    sql.Awaytime = double(acc.Awaytime);
    sql.BLeave = double(acc.Busyleave);
    sql.Noin = acc.Noin;
    sql.Noout = acc.Noout;
    sql.Worktime = double(acc.Worktime); // negative stays negative here
    sql.Attrate = double(acc.Attrate);
    run.repo.insertSqlMemStat(sql);
}

} // namespace attendance
