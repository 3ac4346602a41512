/*
 * Turns a person's schedule assignments into dated periods, then into shift instances.
 * PlanFixedSchedule walks the assignments in repository order (newest first) and maps each day to
 * a slot with cycleSlot. It then drops holiday days for people who rest on them and replaces days
 * that have temporary shifts. ExpandFixedSchedule turns that plan into ShiftInstances in MemTab
 * through makeInstance, and BuildSchedulePreview turns it into display rows. ExpandAutoCandidates
 * ignores assignments and makes one candidate per allowed period for every day of the range.
 */
#include "attendance/engine/ScheduleExpansion.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace attendance {

namespace {

int positiveMod(int value, int cycles)
{
    // Example: with cycles 4, value 9 gives 1 and value 8 gives 4.
    const int m = value % cycles;
    return m == 0 ? cycles : m; // a remainder 0 means the last unit of the cycle
}

double roundTwoDecimals(double v)
{
    // Halves go to the even hundredth: 0.125 becomes 12.5, rounds to 12, and gives 0.12.
    return double(platform::roundHalfEven(v * 100.0)) / 100.0;
}

[[noreturn]] void throwBadCycle(const PreparedSlot &s)
{
    throw EngineError(core::FormatLangText(
        core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatAttBadCycle"),
                          QStringLiteral("班次“%s”的周期数为 %d，无法排班，统计已停止。请修改该班次后重新统计。")),
        {s.Schname, s.Cycles}));
}

} // namespace

int MonthOrdinal(DayNumber later, DayNumber earlier)
{
    const CivilDate l = civilFromDay(later), e = civilFromDay(earlier);
    // Example: later in March of the following year and earlier in November gives 12 + 3 - 11 + 1
    // = 5. The same month gives 1.
    return (l.year - e.year) * 12 + l.month - e.month + 1;
}

int cycleSlot(int units, int cycles, int cyclePos, DayNumber day, DayNumber beginDate)
{
    switch (units) {
    case 0:
        // Day units: slots run from 0 to cycles - 1, so cyclePos 1 and cyclePos cycles + 1 both
        // give slot 0.
        return (cyclePos - 1) % cycles;
    case 1: {
        // Example: cyclePos 8 is week 2. With two cycles it stays week 2, and the slot is 7 +
        // weekdayOf(day).
        int week = (cyclePos + 6) / 7; // ceil(cyclePos / 7)
        week = cycles != 1 ? positiveMod(week, cycles) : 1;
        return 7 * (week - 1) + weekdayOf(day);
    }
    case 2: {
        const int month = cycles == 1 ? 1 : positiveMod(MonthOrdinal(day, beginDate), cycles);
        // Each month takes 31 slots whatever its length, so day 1 of the second month of the cycle
        // is slot 31.
        return 31 * (month - 1) + civilFromDay(day).day - 1;
    }
    default:
        // Any other unit value puts every day in slot 0.
        return 0;
    }
}

std::vector<PlannedShift> PlanFixedSchedule(ReferenceCache &ref, const QString &userid, bool isrest, DayNumber from,
                                            DayNumber to, BadCycle badCycle)
{
    std::vector<PlannedShift> plan;
    if (to < from)
        return plan;
    AttendanceRepository &repo = ref.repository();

    bool firstExpanded = true;
    int previousFirstIndex = 0;
    for (const ShiftAssignment &a : repo.assignments(userid, from, to)) {
        const std::vector<PreparedSlot> &schedSlots = ref.scheduleSlots(a.Schid);
        if (schedSlots.empty())
            continue; // covers no day and does not end the walk
        const int cycles = schedSlots.front().Cycles;
        const int units = schedSlots.front().Units;
        if (cycles < 1) {
            if (badCycle == BadCycle::Fail)
                throwBadCycle(schedSlots.front());
            continue;
        }
        // The assignment's first day as an offset into the range. It is 0 when the assignment
        // began on or before from.
        const int firstIndex = std::max(0, a.BeginDate - from);
        // The first assignment runs to its end or to, whichever is earlier. Each later one stops
        // the day before the previous assignment's first day. Example: in a ten-day range the
        // newest starts at index 5 and covers 5 to 9, so the next covers at most up to index 4.
        const int lastIndex = firstExpanded ? std::min(to, a.EndDate) - from
                                            : std::min(a.EndDate - from, previousFirstIndex - 1);
        // Counting starts at the assignment's BeginDate, not at the range. An assignment that
        // began three days before from has cyclePos 4 at index 0.
        int cyclePos = (from + firstIndex) - a.BeginDate + 1;
        for (int i = firstIndex; i <= lastIndex; ++i, ++cyclePos) {
            const DayNumber day = from + i;
            const int slot = cycleSlot(units, cycles, cyclePos, day, a.BeginDate);
            // Every period whose beginday equals the slot is planned for that day. A slot with
            // none leaves the day without a shift.
            for (const PreparedSlot &s : schedSlots)
                if (s.beginday == slot)
                    plan.push_back({day, &s.period, false});
        }
        firstExpanded = false;
        previousFirstIndex = firstIndex;
        if (firstIndex < 1)
            break; // began on or before the range: older assignments are not looked at
    }

    auto removeDay = [&plan](DayNumber day) {
        plan.erase(std::remove_if(plan.begin(), plan.end(), [day](const PlannedShift &p) { return p.day == day; }),
                   plan.end());
    };

    // Holidays seen from ten days before the range; a longer holiday that began earlier is not.
    if (isrest && !plan.empty())
        for (const HolidayRow &h : ref.holidays(from - 10, to))
            for (int k = 0; k < h.Days; ++k)
                removeDay(h.BDate + k);

    // Temporary shifts replace the day's work, whatever Isrest, holidays included.
    std::optional<DayNumber> lastDate;
    // Temporary shifts are applied last, so they override both the cycle and holiday removal.
    for (const TempShiftRow &t : repo.tempShifts(userid, from, to)) {
        // The day is cleared only at the first row of each run of equal WorkDate. Several
        // temporary rows for one consecutive date therefore all stay.
        if (!lastDate || *lastDate != t.WorkDate) {
            removeDay(t.WorkDate);
            lastDate = t.WorkDate;
        }
        // A Timeid of -1 clears the day without adding a shift.
        if (t.Timeid == -1)
            continue;
        // A Timeid with no known period also adds nothing.
        if (const PreparedPeriod *p = ref.period(t.Timeid))
            plan.push_back({t.WorkDate, p, true});
    }
    return plan;
}

ShiftInstance makeInstance(const PersonContext &person, const PreparedPeriod &period, DayNumber day, int twoday,
                           bool workdayAsStored)
{
    // A null times means one of the period's times could not be read. badColumn names that time in
    // the message.
    if (!period.times)
        throw EngineError(core::FormatLangText(
            core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatAttBadPeriod"),
                              QStringLiteral("时间段“%s”的 %s 不是有效时间，统计已停止。请修改该时间段后重新统计。")),
            {period.row.Timename, period.badColumn}));
    const Period &p = period.row;
    const ShiftWindows w = SetShiftWindows(*period.times, day, twoday);
    ShiftInstance s;
    s.Uid = person.Uid;
    // The texts are cut to 20 or 50 characters.
    s.Ucode = person.Ucode.left(20);
    s.UDate = day;
    s.Udept = person.person.Deptname.left(50);
    s.Uname = person.person.Name.left(50);
    s.TimeName = p.Timename.left(20);
    s.IsFreeTime = p.IsFreeTime;
    s.IsOverTime = p.IsOverTime;
    s.OnTime = w.OnTime;
    s.OffTime = w.OffTime;
    s.SOntime = w.SOntime;
    s.EOntime = w.EOntime;
    s.SOfftime = w.SOfftime;
    s.EOfftime = w.EOfftime;
    s.OnFlag = p.MustIn;
    s.OffFlag = p.MustOut;
    s.LateTime = p.Latetime;
    s.EarlyTime = p.Leavetime;
    // Temporary shifts keep Workdays exactly. Others are rounded half-even to two decimals.
    s.Workday = workdayAsStored ? p.Workdays : roundTwoDecimals(p.Workdays);
    s.WorkLong = p.Longtime;
    return s;
}

void ExpandFixedSchedule(RunContext &run, PersonContext &person)
{
    const int twoday = run.params.basePar.Twoday;
    // With BadCycle::Fail, a schedule with a cycle below 1 stops the run with EngineError.
    for (const PlannedShift &ps : PlanFixedSchedule(run.reference, person.person.Userid, person.person.Isrest, run.From,
                                                    run.To, BadCycle::Fail))
        person.MemTab.push_back(makeInstance(person, *ps.period, ps.day, twoday, ps.temporary));
    // The plan comes per assignment and then with temporary shifts appended, so it is sorted into
    // "Udate;OnTime" order here.
    sortByDateAndOnTime(person.MemTab);
}

void ExpandAutoCandidates(RunContext &run, PersonContext &person)
{
    std::vector<PreparedPeriod> allowed;
    for (const Period &p : run.repo.autoPeriods(person.person.Userid))
        allowed.push_back(preparePeriod(p));
    if (allowed.empty())
        return;
    const int twoday = run.params.basePar.Twoday;
    // There is one candidate per day and period: 31 days with 3 periods give 93 instances.
    for (DayNumber day = run.From; day <= run.To; ++day)
        for (const PreparedPeriod &p : allowed)
            person.MemTabTemp.push_back(makeInstance(person, p, day, twoday, false));
    sortByDateAndOnTime(person.MemTabTemp);
}

void BuildSchedulePreview(AttendanceRepository &repo, TMemClass &memClass, const QString &userid,
                          const QString &userCode, bool isrest, DayNumber from, DayNumber to)
{
    memClass.clear();
    if (to < from)
        return;
    // A fresh cache is used for each call, independent of any run.
    ReferenceCache ref(repo);
    const QString ucode = userCode.isEmpty() ? userid : userCode;
    memClass.disableControls();
    for (const PlannedShift &ps : PlanFixedSchedule(ref, userid, isrest, from, to, BadCycle::Skip)) {
        const Period &p = ps.period->row;
        TMemClassRow row;
        row.Uid = userid.toDouble();
        row.Ucode = ucode;
        row.UDate = dayText(ps.day);
        row.TimeName = p.Timename;
        // An unreadable time is shown as its stored text rather than failing as makeInstance
        // would.
        row.OnTime = ps.period->times ? clockMinuteText(ps.period->times->Intime) : p.Intime;
        row.OffTime = ps.period->times ? clockMinuteText(ps.period->times->Outtime) : p.Outtime;
        memClass.append(std::move(row));
    }
    // The sort key is the OnTime text alone.
    memClass.sortBy({QStringLiteral("OnTime")});
    memClass.enableControls();
}

} // namespace attendance
