/*
 * Turns consecutive pairs of a person's evaluation rows into totals in PersonStats and into
 * MemAbnor rows. PairWalk holds the run, the person and the stats for one call. CountPunchPairs
 * picks the scheduled walk when ClassFlag is nonzero and the unscheduled walk otherwise. Both
 * walks step the same way: a qualifying start is paired with the row right after it, and both rows
 * are consumed. Amounts pass through the run's item rules before they are added. The unscheduled
 * walk also gathers per-day hours and writes them to MemDayHour once, at the end.
 */
#include "attendance/engine/PunchPairs.h"

#include "attendance/engine/DayKinds.h"
#include "attendance/engine/OvertimeLevels.h"
#include "platform/Rounding.h"

namespace attendance {

namespace {

TMemAbnorRow pairRow(const QString &uidS, const EvalRow &first, const EvalRow &second, const QString &abnorshow)
{
    TMemAbnorRow a;
    a.Uid = first.Uid;
    a.UidS = uidS; // from the id text, so long ids keep every digit
    a.Ucode = first.Ucode;
    a.Udept = first.Udept;
    a.Uname = first.Uname;
    a.Begintime = secondText(first.Checktime);
    a.Endtime = secondText(second.Checktime);
    a.Abnorshow = abnorshow;
    a.Workday = 0;
    // Workday and Worklong are always zero here; only the span goes into Timelong.
    a.Timelong = clockText(second.Checktime - first.Checktime);
    a.Worklong = clockText(0);
    return a;
}

const WorkCodeRow *workCodeOf(const RunContext &run, int workType)
{
    for (const WorkCodeRow &w : run.workCodes) {
        bool ok = false;
        // Workid is text, so it matches only when its trimmed text parses as an integer equal to
        // the work type. A non-numeric Workid never matches, even for type 0. The first match
        // wins.
        if (w.Workid.trimmed().toInt(&ok) == workType && ok)
            return &w;
    }
    return nullptr;
}

class PairWalk {
public:
    PairWalk(RunContext &run, PersonContext &person, PersonStats &st)
        : m_run(run), m_person(person), m_st(st), m_items(run), m_uidS(uidText(person.person.Userid))
    {
    }

    void scheduled()
    {
        // Starts are non-dropped punches of a status above 1; the end is taken as it is. A
        // status-3 start whose end is not status 3 is consumed with no effect, and so is any other
        // start whose end has status 0 or 1.
        walk([&](const EvalRow &r) { return r.Utype > 1 && !dropped(r); },
             [&](const EvalRow &start, const EvalRow &end) {
                 if (start.Utype == 3) {
                     if (end.Utype == 3)
                         overtimePair(start, end);
                 } else if (end.Utype > 1) {
                     statusPair(start, end); // the end may be a dropped punch
                 }
             });
    }

    void unscheduled()
    {
        walk([&](const EvalRow &r) { return r.Utype == 0 && !dropped(r); },
             [&](const EvalRow &start, const EvalRow &end) {
                 if (end.Utype == 1 && !dropped(end))
                     workPair(start, end);
             });
        // The day hours are written back only if some pair changed them, in a single edit after
        // the walk.
        if (m_person.memDayHourRow >= 0 && m_dayHoursChanged)
            m_run.results.MemDayHour->edit(m_person.memDayHourRow, [&](TMemDayHourRow &row) { row.Day = m_dayHours; });
    }

private:
    bool dropped(const EvalRow &r) const { return r.Disposeplan == m_run.texts.disposeRecord; }

    // A start looks at the next row only; that row is never a start itself, paired or not.
    template <class IsStart, class Pair>
    void walk(IsStart isStart, Pair pair)
    {
        const std::vector<EvalRow> &rows = m_person.MemRecord;
        // With rows of types 0, 0, 1 the first check-in pairs with the second. That pair makes
        // nothing because its end is not a check-out, and the 1 is then skipped as a non-start.
        for (std::size_t i = 0; i < rows.size();) {
            if (!isStart(rows[i])) {
                ++i;
                continue;
            }
            // A start on the last row has no partner and ends the walk.
            if (i + 1 >= rows.size())
                break;
            pair(rows[i], rows[i + 1]);
            i += 2;
        }
    }

    void overtimePair(const EvalRow &start, const EvalRow &end)
    {
        TChstat &acc = m_st.acc;
        const personnel::TBasePar &bp = m_run.params.basePar;
        const Seconds f = end.Checktime - start.Checktime;
        DayKind kind = WorkDay;
        // A zero-length span stays a work day without any holiday lookup. Otherwise the end
        // punch's day decides, and a holiday takes precedence over a rest day.
        if (f != 0) {
            if (isHolidayAt(end.Checktime, m_run.reference.holidaysUpTo(m_run.To + 1)))
                kind = Holiday;
            else if (isRestDay(dayOf(end.Checktime), bp.RestDays))
                kind = RestDay;
        }
        if (kind == WorkDay) {
            acc.Freeovertime += m_items.span(personnel::ItemFreeOT, f);
        } else if (m_items.countsOccurrences(personnel::ItemOvertime)) {
            acc.level(kind) += 1;
        } else {
            const int units = m_run.params.rules[personnel::ItemOvertime].Units;
            // The span enters as minutes and is converted to the Overtime item's unit by its
            // rules. It is then turned back into hours and split by the day kind's caps, with the
            // kind passed as kind + 1.
            const Real amount = m_items.convert(KindMinutes, personnel::ItemOvertime, Real(f) / 60);
            const auto levels = SplitOvertimeLevels(bp, units, overtimeHours(units, bp.Workdaylong, amount), kind + 1);
            acc.Overtime1 += levels[0];
            acc.Overtime2 += levels[1];
            acc.Overtime3 += levels[2];
        }
        m_run.results.MemAbnor->append(withUserid(pairRow(m_uidS, start, end, status(3))));
    }

    void statusPair(const EvalRow &start, const EvalRow &end)
    {
        TChstat &acc = m_st.acc;
        const Seconds f = end.Checktime - start.Checktime;
        acc.Worktime -= Real(f) / 3600; // may go below 0 here; the memory row shows 0
        const Real amount = m_items.span(personnel::ItemOut, f);
        // Status 2 is time away. Any other status adds to the stat column named by its status
        // text.
        if (end.Utype == 2)
            acc.Awaytime += amount;
        else
            m_st.addToColumn(m_run.statColumn(status(end.Utype)), amount); // a status without column counts nowhere
        m_run.results.MemAbnor->append(withUserid(pairRow(m_uidS, start, end, status(end.Utype))));
    }

    void workPair(const EvalRow &start, const EvalRow &end)
    {
        TChstat &acc = m_st.acc;
        const Seconds f = end.Checktime - start.Checktime;
        acc.Worktime += Real(f) / 3600;
        acc.UWorktime += daySpan(f);
        if (!m_run.LongRange && m_person.memDayHourRow >= 0) {
            // A check-in at the midnight after a 31-day range has no day column: its hours count
            // in the totals only.
            const DayNumber n = dayOf(start.Checktime) - m_run.From + 1;
            if (n >= 1 && n <= DayNumber(m_dayHours.size())) {
                if (!m_dayHoursChanged) {
                    m_dayHours = m_run.results.MemDayHour->row(m_person.memDayHourRow).Day;
                    m_dayHoursChanged = true;
                }
                double &hours = m_dayHours[std::size_t(n - 1)];
                // Each addition is rounded half-even to two decimals: 1.234 h held plus 0.5 h
                // gives 173.4, which rounds to 1.73.
                hours = double(platform::roundHalfEven((hours + double(f) / 3600) * 100)) / 100;
            }
        }
        QString remark;
        // A work type with no matching code leaves its number as the remark and counts nowhere.
        // With a code, the remark is the code's name, and the column of that name gets 1 per pair
        // or the span rounded by the code's unit rules.
        if (start.UWorktype != 0) {
            remark = QString::number(start.UWorktype);
            if (const WorkCodeRow *code = workCodeOf(m_run, start.UWorktype)) {
                remark = code->Workname;
                const Real amount = code->IsTimes ? 1
                                                  : RoundByUnits(m_run.params.basePar.Workdaylong, code->Units,
                                                                 code->SRControl, Real(code->MinUnit), 0, Real(f) / 60);
                m_st.addToColumn(m_run.statColumn(code->Workname), amount);
            }
        }
        TMemAbnorRow a = withUserid(pairRow(m_uidS, start, end, m_run.texts.scheduleType1));
        a.Remark = remark;
        m_run.results.MemAbnor->append(std::move(a));
    }

    QString status(int n) const
    {
        // Status numbers outside the terminal status table show as their number.
        return n >= 0 && n < terminals::kStatusCount ? m_run.params.statuses[std::size_t(n)].StatusText : QString::number(n);
    }

    TMemAbnorRow withUserid(TMemAbnorRow a) const
    {
        a.Userid = m_person.person.Userid;
        return a;
    }

    RunContext &m_run;
    PersonContext &m_person;
    PersonStats &m_st;
    ItemCounter m_items;
    QString m_uidS;
    // Indices are day offsets from From, 31 at most. The values are valid only once
    // m_dayHoursChanged is set.
    std::array<double, 31> m_dayHours{};
    bool m_dayHoursChanged = false;
};

} // namespace

void CountPunchPairs(RunContext &run, PersonContext &person, PersonStats &stats)
{
    PairWalk walk(run, person, stats);
    if (person.person.ClassFlag != 0)
        walk.scheduled();
    else
        walk.unscheduled();
}

} // namespace attendance
