/*
 * Builds a person's monthly sheet from their evaluated shift instances. SumMonthSheet walks
 * person.MemTab and numbers the instances within each date. It writes the first four instances'
 * clock times and shift names into that date's MemDayList row. SheetWalk::instance then adds the
 * instance's absence, lateness, early leaving, overtime and leave to the detail row and the MemDay
 * totals, and returns its display symbols, which are joined into the MemDay day cell. The MemDay
 * row is edited as a local copy and written back once at the end.
 */
#include "attendance/engine/MonthSheet.h"

#include "attendance/engine/StatAccumulator.h"

namespace attendance {

namespace {

constexpr int kDetailSlots = 4;
constexpr int kTimeTableWidth = 20;
constexpr int kCheckTimeWidth = 5;
constexpr int kDaySymbolsWidth = 50;

// A clock text in hours with two decimals, and in whole minutes.
double hoursOf(Seconds clock)
{
    // Seconds divided by 36 gives hundredths of an hour, rounded half to even. For example, 5400 s
    // gives 150, which is 1.50 hours.
    return double(roundHalfEvenL(Real(clock) / 36) / 100);
}

int minutesOf(Seconds clock)
{
    // Rounded half to even: 90 s (1.5) gives 2, and 150 s (2.5) also gives 2.
    return int(roundHalfEvenL(Real(clock) / 60));
}

class SheetWalk {
public:
    SheetWalk(const RunContext &run, TMemDayRow &day) : m_run(run), m_items(run), m_day(day) {}

    // Returns this instance's symbols. An absent instance returns only the absent symbol and skips
    // late, early, overtime and leave.
    QString instance(const ShiftInstance &s, TMemDayListRow &row)
    {
        const auto &rules = m_run.params.rules;
        QString symbols;
        auto add = [&](const QString &symbol) {
            symbols = symbols.isEmpty() ? symbol : symbols + QLatin1Char(' ') + symbol;
        };
        if (s.IsNowork) {
            m_day.AbsentDays += s.Workday;
            row.AbsentDays += s.Workday;
            // WorkLong divided by 60: a WorkLong of 480 adds 8.0.
            row.AbsentTime += double(s.WorkLong) / 60;
            // Counting occurrences, a day with two absent instances still shows 1.
            if (m_items.countsOccurrences(personnel::ItemAbsent))
                row.fAbsentTime = 1;
            else
                row.fAbsentTime += double(m_items.measure(personnel::ItemAbsent, s.WorkLong, s.Workday));
            return rules[personnel::ItemAbsent].Showas;
        }

        // Rounded to one decimal: a WorkLong of 485 gives 8.083, which becomes 8.1.
        row.WorkTime += double(roundHalfEvenL(Real(s.WorkLong) / 60 * 10) / 10);
        if (s.TLate) {
            add(rules[personnel::ItemLate].Showas);
            ++m_day.LateTimes;
            // Lateness is taken back in hours with two decimals: a TLate of 900 s subtracts 0.25.
            row.WorkTime -= hoursOf(*s.TLate);
            ++row.LateTimes;
            row.LateTime += minutesOf(*s.TLate);
            row.fLateTime += double(m_items.span(personnel::ItemLate, *s.TLate));
        }
        if (s.TEarly) {
            add(rules[personnel::ItemEarly].Showas);
            ++m_day.EarlyTimes;
            row.WorkTime -= hoursOf(*s.TEarly);
            ++row.EarlyTimes;
            row.EarlyTime += minutesOf(*s.TEarly);
            row.fEarlyTime += double(m_items.span(personnel::ItemEarly, *s.TEarly));
        }
        if (s.TAdd) {
            add(rules[personnel::ItemOvertime].Showas);
            // An overtime instance's TAdd goes only to OverTime, while other instances also add it
            // to WorkTime.
            if (!s.IsOverTime)
                row.WorkTime += hoursOf(*s.TAdd);
            row.OverTime += hoursOf(*s.TAdd);
            row.fOverTime += double(m_items.span(personnel::ItemOvertime, *s.TAdd));
        }
        if (!s.Memo.isEmpty()) {
            const double hours = hoursOf(s.MemoTime.value_or(0));
            // LeaveClass and LeaveTime are overwritten, so with two leave instances on a day the
            // last one's values remain.
            row.LeaveClass = s.Memo;
            row.LeaveTime = hours;
            row.WorkTime -= hours;
            if (s.Memo != m_run.texts.beaway) {
                // Memo holds 20 characters: a longer trip text no longer reads as a trip.
                const LeaveClassRow *cls = leaveClassNamed(s.Memo);
                add(cls ? cls->Showas : rules[personnel::ItemLeave].Showas);
                // A memo matching no class still counts into QJTime.
                if (!cls || cls->IsLeave)
                    row.QJTime += row.LeaveTime;
            } else {
                add(rules[personnel::ItemBLeave].Showas);
                row.GCTime += hours;
            }
        } else {
            // Only instances without a memo count as actual days.
            m_day.ActualDays += s.Workday;
            row.ActualDays += s.Workday;
        }
        // An instance with nothing to flag shows the normal symbol.
        return symbols.isEmpty() ? rules[personnel::ItemNormal].Showas : symbols;
    }

private:
    const LeaveClassRow *leaveClassNamed(const QString &name) const
    {
        // The first class whose name matches exactly, or nullptr.
        for (const LeaveClassRow &c : m_run.leaveClasses)
            if (c.Classname == name)
                return &c;
        return nullptr;
    }

    const RunContext &m_run;
    ItemCounter m_items;
    TMemDayRow &m_day;
};

} // namespace

void SumMonthSheet(RunContext &run, PersonContext &person)
{
    // A person without a MemDay row gets no sheet.
    if (person.memDayRow < 0)
        return;
    // Copied so that walk can edit it locally, and written back once at the end.
    TMemDayRow day = run.results.MemDay->row(person.memDayRow);
    SheetWalk walk(run, day);
    DayNumber previous = 0;
    int k = 0;
    for (const ShiftInstance &s : person.MemTab) {
        // Position among the instances of the same date, back to 1 when the date changes. Dates 5,
        // 5, 6 give k = 1, 2, 1, which holds only while equal dates lie next to each other in
        // MemTab.
        k = (k > 0 && s.UDate == previous) ? k + 1 : 1;
        previous = s.UDate;
        // Day of the range counted from 1: UDate = From + 2 gives n = 3.
        const DayNumber n = s.UDate - run.From + 1;
        if (n < 1 || n > DayNumber(person.MemDayList.size()) || n > DayNumber(day.Day.size()))
            continue;
        TMemDayListRow &row = person.MemDayList[std::size_t(n - 1)];
        // Only the first four instances of a day fill detail slots, and k = 2 writes CheckTime[2],
        // CheckTime[3] and TimeTable[1]. Later instances still add symbols and totals.
        if (k <= kDetailSlots) {
            row.CheckTime[std::size_t(2 * k - 2)] = clockDurationText(s.AOntime2).left(kCheckTimeWidth);
            row.CheckTime[std::size_t(2 * k - 1)] = clockDurationText(s.AOfftime2).left(kCheckTimeWidth);
            row.TimeTable[std::size_t(k - 1)] = s.TimeName.left(kTimeTableWidth);
        }
        const QString symbols = walk.instance(s, row);
        QString &text = day.Day[std::size_t(n - 1)];
        // The first instance replaces whatever the cell held, and later ones are appended after
        // CRLF. The result is cut to 50 characters.
        text = (k == 1 ? symbols : text + QStringLiteral("\r\n") + symbols).left(kDaySymbolsWidth);
    }
    run.results.MemDay->edit(person.memDayRow, [&](TMemDayRow &r) { r = day; });
}

} // namespace attendance
