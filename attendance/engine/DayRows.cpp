/*
 * Builds one row per day of the range From..To for a person: MemRec rows, which list the day's
 * punches, and MemDayList rows for the monthly sheet. Each row is numbered from 1 in day order, so
 * the row of day d sits at index d - From. ListPunchInDayRow depends on that layout, so
 * InitDayRows must run before any punch is listed.
 */
#include "attendance/engine/DayRows.h"

namespace attendance {

namespace {

// Widths of the week-day text in MemRec and in MemDayList.
constexpr int kMemRecWeekWidth = 6;
constexpr int kMemDayListWeekWidth = 10;

} // namespace

void InitDayRows(const RunContext &run, PersonContext &person)
{
    const Person &p = person.person;
    const DayNumber days = run.To - run.From + 1;
    // Reserves room for one row per day: a range of 31 days gives 31 rows.
    person.MemRec.reserve(std::size_t(days));
    for (DayNumber d = run.From; d <= run.To; ++d) {
        TMemRecRow row;
        // Lsh follows MemRec's current size, so rows are numbered 1, 2, 3... only when MemRec
        // starts empty.
        row.Lsh = qint64(person.MemRec.size()) + 1;
        row.Uid = person.Uid;
        row.Ucode = person.Ucode.left(20);
        row.Udept = p.Deptname.left(50);
        row.Uname = p.Name.left(50);
        row.Udate = dayText(d);
        // weekdayOf gives 0 for Sunday, which indexes the run's week texts directly.
        row.Uweek = run.texts.week[std::size_t(weekdayOf(d))].left(kMemRecWeekWidth);
        person.MemRec.push_back(std::move(row));
    }
}

void InitMonthSheetRows(const RunContext &run, PersonContext &person)
{
    const Person &p = person.person;
    person.MemDayList.clear();
    for (DayNumber d = run.From; d <= run.To; ++d) {
        TMemDayListRow row;
        row.Lsh = qint64(person.MemDayList.size()) + 1;
        row.Uid = person.Uid;
        row.Ucode = person.Ucode.left(20);
        row.UName = p.Name.left(50);
        row.UDept = p.Deptname.left(50);
        row.UDate = dayText(d);
        row.UWeek = run.texts.week[std::size_t(weekdayOf(d))].left(kMemDayListWeekWidth);
        person.MemDayList.push_back(std::move(row));
    }
}

void ListPunchInDayRow(const RunContext &run, PersonContext &person, Seconds checktime)
{
    const DayNumber d = dayOf(checktime);
    if (d < run.From || d > run.To)
        return;
    // The row's position is the day's offset from From; the size check below covers a person whose
    // day rows were never built.
    const std::size_t index = std::size_t(d - run.From);
    if (index >= person.MemRec.size())
        return; // the day rows were not made
    TMemRecRow &row = person.MemRec[index];
    // Each entry is 8 characters with 3 between entries: 91 entries take 8 + 90 × 11 = 998
    // characters, so the 92nd is added and then cut at 1000. Later punches are not listed but are
    // still counted in Times.
    if (row.Utime.size() < kDayPunchListWidth) {
        if (!row.Utime.isEmpty())
            row.Utime += QLatin1String(" - ");
        row.Utime += clockText(secondsOfDay(checktime));
        row.Utime.truncate(kDayPunchListWidth);
    }
    ++row.Times;
}

} // namespace attendance
