// Schedule expansion scenarios: a person, periods, schedules, assignments, holidays and temporary
// shifts, and the shift instances the expansion must give.

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/ScheduleExpansion.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// A run context over the repository for [from, to] with the calculation's result tables.
struct Expansion {
    // The in-memory repository that each test fills with periods, schedules, assignments, holidays
    // and temporary shifts.
    MemoryAttendanceRepository repo;
    attendance::CalcTables calc;
    // Copied into the global personnel::BasePar.Twoday before each expansion, so a test sets it
    // here and the global follows on the next call.
    int twoday = 0;

    // Expands one person's fixed schedule over [from, to] and returns the instances left in
    // MemTab. A fresh run and person context is built on each call, so earlier calls leave nothing
    // behind.
    std::vector<ShiftInstance> fixed(const Person &p, const char *from, const char *to)
    {
        personnel::BasePar.Twoday = twoday;
        RunContext run(repo, ResultTables::of(calc), day(from), day(to));
        PersonContext person(p);
        ExpandFixedSchedule(run, person);
        return person.MemTab;
    }
    // Like fixed, but ExpandAutoCandidates fills MemTabTemp with the automatic-scheduling
    // candidates.
    std::vector<ShiftInstance> candidates(const Person &p, const char *from, const char *to)
    {
        personnel::BasePar.Twoday = twoday;
        RunContext run(repo, ResultTables::of(calc), day(from), day(to));
        PersonContext person(p);
        ExpandAutoCandidates(run, person);
        return person.MemTabTemp;
    }
};

// Periods named after the slot they sit on make the chosen slot visible in each instance.
void slotNamedPeriods(MemoryAttendanceRepository &repo, int count)
{
    // Slot s gets period id 100 + s named "S<s>". All periods have the same times, so only the
    // name tells the slots apart.
    for (int s = 0; s < count; ++s)
        repo.timeTable.push_back(period(100 + s, QByteArray("S").append(QByteArray::number(s)).constData(),
                                        "08:00-17:00", "07:00-09:00", "16:00-18:00"));
}

// Adds a schedule with the given cycle count and unit whose slot s points at period 100 + s. The
// tests use unit 0 for days, 1 for weeks and 2 for months.
void slotSchedule(MemoryAttendanceRepository &repo, int schid, int cycles, int units, int slotCount)
{
    repo.schedules.push_back({schid, QStringLiteral("Cycle"), cycles, units});
    for (int s = 0; s < slotCount; ++s)
        repo.schtimes.push_back({schid, s, 100 + s});
}

// Gives "MM-DD name" for each instance; mid(5) drops the "YYYY-" from the day text.
QStringList names(const std::vector<ShiftInstance> &instances)
{
    QStringList out;
    for (const auto &s : instances)
        out << dayText(s.UDate).mid(5) + QLatin1Char(' ') + s.TimeName;
    return out;
}

} // namespace

TEST(ScheduleScenario, DayCycleCountsFromTheAssignmentsFirstDay)
{
    Expansion e;
    // Seven daily slots with a cycle of seven days.
    slotNamedPeriods(e.repo, 7);
    slotSchedule(e.repo, 1, 7, 0, 7);
    assign(e.repo, "1", 1, "2024-04-29", "2099-12-31");
    // 2024-05-01 is the third day of the cycle: slot 2. Across the month end the cycle runs on.
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-05-01", "2024-05-03")),
              (QStringList{"05-01 S2", "05-02 S3", "05-03 S4"}));
    // 2024-05-30 is 31 days after 2024-04-29, and 31 mod 7 = 3, so slot 3.
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-05-30", "2024-06-02")),
              (QStringList{"05-30 S3", "05-31 S4", "06-01 S5", "06-02 S6"}));
}

TEST(ScheduleScenario, WeekCycleCountsWeeksFromTheBeginDateAndSlotsByWeekday)
{
    Expansion e;
    slotNamedPeriods(e.repo, 14);
    // Two one-week cycles over 14 slots: the slot is the cycle's week times seven plus the
    // weekday, counted from Sunday = 0.
    slotSchedule(e.repo, 1, 2, 1, 14);
    assign(e.repo, "1", 1, "2024-05-01", "2099-12-31"); // a Wednesday
    const auto got = names(e.fixed(person("1", 1), "2024-05-01", "2024-05-15"));
    // Wednesday..Tuesday are week 1 (slots 3,4,5,6,0,1,2), the next seven days week 2 (+7), then week 1.
    EXPECT_EQ(got, (QStringList{"05-01 S3",  "05-02 S4",  "05-03 S5",  "05-04 S6", "05-05 S0",
                                "05-06 S1",  "05-07 S2",  "05-08 S10", "05-09 S11", "05-10 S12",
                                "05-11 S13", "05-12 S7",  "05-13 S8",  "05-14 S9",  "05-15 S3"}));
}

TEST(ScheduleScenario, MonthCycleCountsCalendarMonthsFromTheBeginDate)
{
    Expansion e;
    // Two month-long cycles of 31 slots each: the slot is the cycle's month times 31 plus the day
    // of the month minus one.
    slotNamedPeriods(e.repo, 62);
    slotSchedule(e.repo, 1, 2, 2, 62);
    assign(e.repo, "1", 1, "2024-01-15", "2099-12-31");
    // February is the second calendar month counted from January, so the slot is 31 + 3 - 1 = 33.
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-02-03", "2024-02-03")), (QStringList{"02-03 S33"}));
    // March is the third month, and (3 - 1) mod 2 = 0, so it is the cycle's first month and the
    // slot is 3 - 1 = 2.
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-03-03", "2024-03-03")), (QStringList{"03-03 S2"}));
    // Across a month boundary the month of the cycle changes with the calendar month.
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-02-28", "2024-03-01")),
              (QStringList{"02-28 S58", "02-29 S59", "03-01 S0"}));
    // MonthOrdinal counts calendar months, not elapsed time: the single day from 2024-12-31 to
    // 2025-01-01 already gives 2.
    EXPECT_EQ(MonthOrdinal(day("2024-02-03"), day("2024-01-15")), 2);
    EXPECT_EQ(MonthOrdinal(day("2025-01-01"), day("2024-12-31")), 2);
}

TEST(ScheduleScenario, NewerAssignmentTakesItsDaysFromAnOlderOne)
{
    Expansion e;
    e.repo.timeTable = {period(1, "A", "08:00-17:00", "07:00-09:00", "16:00-18:00"),
                        period(2, "B", "09:00-18:00", "08:00-10:00", "17:00-19:00")};
    schedule(e.repo, 1, "A", 1, 0, {{0, 1}});
    schedule(e.repo, 2, "B", 1, 0, {{0, 2}});
    assign(e.repo, "1", 1, "2020-01-01", "2099-12-31");
    // The second assignment begins inside the range, so the days before 2024-05-15 still come from
    // the first one.
    assign(e.repo, "1", 2, "2024-05-15", "2099-12-31");
    const auto got = e.fixed(person("1", 1), "2024-05-01", "2024-05-31");
    ASSERT_EQ(got.size(), 31u);
    for (const ShiftInstance &s : got) {
        const int d = civilFromDay(s.UDate).day;
        EXPECT_EQ(s.TimeName, d < 15 ? QStringLiteral("A") : QStringLiteral("B")) << d;
    }
}

TEST(ScheduleScenario, NewestAssignmentStartingBeforeTheRangeEndsTheWalk)
{
    Expansion e;
    e.repo.timeTable = {period(1, "A", "08:00-17:00", "07:00-09:00", "16:00-18:00"),
                        period(2, "B", "09:00-18:00", "08:00-10:00", "17:00-19:00")};
    schedule(e.repo, 1, "A", 1, 0, {{0, 1}});
    schedule(e.repo, 2, "B", 1, 0, {{0, 2}});
    assign(e.repo, "1", 1, "2020-01-01", "2099-12-31");
    // The newest assignment starts before the range, so the older one is not consulted even after
    // the newest ends: 05-11 and 05-12 get no instance.
    assign(e.repo, "1", 2, "2024-05-01", "2024-05-10"); // ends early, still the newest
    EXPECT_EQ(names(e.fixed(person("1", 1), "2024-05-09", "2024-05-12")), (QStringList{"05-09 B", "05-10 B"}));
}

TEST(ScheduleScenario, NightShiftCrossesMidnightOnTheDayTwodaySays)
{
    Expansion e;
    e.repo.timeTable = {period(1, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00")};
    schedule(e.repo, 1, "N", 1, 0, {{0, 1}});
    assign(e.repo, "1", 1, "2024-05-01", "2099-12-31");
    // With Twoday 0 a night shift belongs to the day it starts on and ends the next morning, even
    // across the month end.
    EXPECT_EQ(instanceLines(e.fixed(person("1", 1), "2024-05-30", "2024-05-31")),
              (QStringList{"2024-05-30 Night 22:00-2024-05-31 06:00", "2024-05-31 Night 22:00-2024-06-01 06:00"}));
    // With Twoday 1 the same shift belongs to the day it ends on and starts the evening before.
    e.twoday = 1;
    EXPECT_EQ(instanceLines(e.fixed(person("1", 1), "2024-05-31", "2024-05-31")),
              (QStringList{"2024-05-31 Night 2024-05-30 22:00-06:00"}));
}

TEST(ScheduleScenario, HolidaysAreDaysOffForPeopleWhoRestOnThem)
{
    Expansion e;
    e.repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00")};
    schedule(e.repo, 1, "D", 1, 0, {{0, 1}});
    assign(e.repo, "1", 1, "2024-01-01", "2099-12-31");
    // Each holiday row is a first day and a length: the first covers 2024-04-28 to 2024-05-04, and
    // the second only 2024-05-20.
    e.repo.holidayRows = {{day("2024-04-28"), 7}, {day("2024-05-20"), 1}};
    const QList<int> resting = daysOfMonth(e.fixed(person("1", 1, true), "2024-05-01", "2024-05-31"));
    EXPECT_EQ(resting.first(), 5) << "the first four days of the range fall into the holiday";
    EXPECT_FALSE(resting.contains(20));
    EXPECT_EQ(resting.size(), 31 - 4 - 1);
    // A person who does not rest on holidays gets every day of May.
    EXPECT_EQ(daysOfMonth(e.fixed(person("1", 1, false), "2024-05-01", "2024-05-31")).size(), 31);

    // A holiday beginning more than ten days before the range is not seen.
    e.repo.holidayRows = {{day("2024-04-19"), 20}};
    // Starting on 2024-04-19, twenty days would reach 2024-05-08, but the holiday begins twelve
    // days before the range.
    EXPECT_EQ(daysOfMonth(e.fixed(person("1", 1, true), "2024-05-01", "2024-05-31")).size(), 31);
}

TEST(ScheduleScenario, TemporaryShiftsReplaceTheDay)
{
    Expansion e;
    e.repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00", 1.005),
                        period(2, "Early", "06:00-10:00", "05:00-07:00", "09:00-11:00", 0.505),
                        period(3, "Late", "14:00-22:00", "13:00-15:00", "21:00-23:00")};
    schedule(e.repo, 1, "D", 1, 0, {{0, 1}});
    assign(e.repo, "1", 1, "2024-01-01", "2099-12-31");
    e.repo.holidayRows = {{day("2024-05-04"), 1}};
    // The rows for a day take the place of the scheduled Day period on that day.
    e.repo.tempshiftRows = {{"1", {day("2024-05-02"), -1}},   // a free working day
                            {"1", {day("2024-05-03"), 2}},    // two temporary shifts on one day
                            {"1", {day("2024-05-03"), 3}},
                            {"1", {day("2024-05-04"), 3}},    // work on a holiday
                            {"1", {day("2024-05-05"), 999}}}; // no such period: a free day
    const auto got = e.fixed(person("1", 1, true), "2024-05-01", "2024-05-05");
    EXPECT_EQ(instanceLines(got), (QStringList{"2024-05-01 Day 08:00-17:00", "2024-05-03 Early 06:00-10:00",
                                               "2024-05-03 Late 14:00-22:00", "2024-05-04 Late 14:00-22:00"}));
    EXPECT_DOUBLE_EQ(got[0].Workday, 1.0);   // from the schedule: two decimals
    EXPECT_DOUBLE_EQ(got[1].Workday, 0.505); // from a temporary shift: as stored
}

TEST(ScheduleScenario, TemporaryShiftsApplyWithoutAnyAssignment)
{
    Expansion e;
    e.repo.timeTable = {period(3, "Late", "14:00-22:00", "13:00-15:00", "21:00-23:00")};
    e.repo.tempshiftRows = {{"1", {day("2024-05-03"), 3}}};
    // With no assignment, only the temporary shift's day gets an instance.
    EXPECT_EQ(instanceLines(e.fixed(person("1", 1), "2024-05-01", "2024-05-05")),
              (QStringList{"2024-05-03 Late 14:00-22:00"}));
}

TEST(ScheduleScenario, AutomaticSchedulingGivesEveryAllowedPeriodOnEveryDay)
{
    Expansion e;
    e.repo.timeTable = {period(1, "Morning", "06:00-14:00", "05:00-07:00", "13:00-15:00"),
                        period(2, "Noon", "14:00-22:00", "13:00-15:00", "21:00-23:00"),
                        period(3, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00")};
    // Person "2" may work periods 3, 1 and 2. The candidates come out Morning, Noon, Night on each
    // day, not in the order these rows list them.
    e.repo.autoClassRows = {{"2", 3}, {"2", 1}, {"2", 2}};
    e.repo.holidayRows = {{day("2024-05-01"), 5}};
    const auto got = e.candidates(person("2", 2, true), "2024-05-01", "2024-05-31");
    // 31 days times 3 allowed periods. The five-day holiday from 05-01 removes nothing, even for a
    // person who rests on holidays.
    ASSERT_EQ(got.size(), 93u); // holidays do not apply
    EXPECT_EQ(instanceLines({got[0], got[1], got[2]}),
              (QStringList{"2024-05-01 Morning 06:00-14:00", "2024-05-01 Noon 14:00-22:00",
                           "2024-05-01 Night 22:00-2024-05-02 06:00"}));
    // The allowed periods do not feed the fixed expansion; with no assignment it gives nothing.
    EXPECT_TRUE(e.fixed(person("2", 2), "2024-05-01", "2024-05-31").empty());
}

TEST(ScheduleScenario, InstancesCarryThePersonAndThePeriod)
{
    Expansion e;
    Period p = period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00", 1.0, 540);
    // MustOut false shows up as OffFlag false in the instance.
    p.MustOut = false;
    p.IsOverTime = true;
    e.repo.timeTable = {p};
    schedule(e.repo, 1, "D", 1, 0, {{0, 1}});
    assign(e.repo, "007", 1, "2024-01-01", "2099-12-31");
    Person who = person("007", 1, false, 1, "A name longer than fifty characters, which the table cuts off");
    const auto got = e.fixed(who, "2024-05-01", "2024-05-01");
    ASSERT_EQ(got.size(), 1u);
    const ShiftInstance &s = got[0];
    const auto &f = memTabFields();
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("Uid")).toDouble(), 7.0);
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("Ucode")).toString(), QStringLiteral("007"));
    // The name is cut to 50 characters.
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("Uname")).toString().size(), 50);
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("UDate")).toString(), QStringLiteral("2024-05-01"));
    // SOfftime is the start of the period's off window, 16:00, on the instance's day.
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("SOfftime")).toString(), QStringLiteral("2024-05-01 16:00"));
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("OnFlag")).toBool(), true);
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("OffFlag")).toBool(), false);
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("WorkLong")).toInt(), 540);
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("IsOverTime")).toBool(), true);
    // Columns such as TLate and AOntime stay empty; the expansion leaves them unset.
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("TLate")).toString(), QString());
    EXPECT_EQ(fieldValue(f, s, QStringLiteral("AOntime")).toString(), QString());
    // gbreaktime has width 8 in the fixed instances' field list and is absent from the candidates'
    // list.
    EXPECT_EQ(f.find(QStringLiteral("gbreaktime"))->width, 8);
    EXPECT_EQ(memTabTempFields().find(QStringLiteral("gbreaktime")), nullptr);
}

TEST(ScheduleScenario, ScheduleWithoutACycleEndsTheRunButNotThePreview)
{
    Expansion e;
    e.repo.timeTable = {period(1, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00")};
    // A cycle count of 0 makes the fixed expansion throw an EngineError whose message names the
    // schedule.
    schedule(e.repo, 1, "Broken", 0, 0, {{0, 1}});
    assign(e.repo, "1", 1, "2024-01-01", "2099-12-31");
    try {
        e.fixed(person("1", 1), "2024-05-01", "2024-05-31");
        FAIL() << "a cycle of 0 must end the run";
    } catch (const EngineError &err) {
        EXPECT_TRUE(err.message().contains(QStringLiteral("Broken"))) << err.message().toStdString();
    }
    // The preview with the same schedule neither throws nor adds rows.
    BuildSchedulePreview(e.repo, e.calc.MemClass, QStringLiteral("1"), QString(), false, day("2024-05-01"),
                         day("2024-05-31"));
    EXPECT_EQ(e.calc.MemClass.rowCount(), 0);
}

TEST(ScheduleScenario, PreviewFollowsTheFixedRules)
{
    Expansion e;
    // Written as "6:00", the start comes back as "06:00" in the preview.
    e.repo.timeTable = {period(1, "Late", "14:00-22:00", "13:00-15:00", "21:00-23:00"),
                        period(2, "Early", "6:00-10:00", "05:00-07:00", "09:00-11:00")};
    // Two daily slots from 2024-05-01: Late on 05-01 and 05-03, Early on 05-02 and 05-04.
    schedule(e.repo, 1, "D", 2, 0, {{0, 1}, {1, 2}});
    assign(e.repo, "1", 1, "2024-05-01", "2099-12-31");
    e.repo.holidayRows = {{day("2024-05-02"), 1}};
    // The fourth argument, "C-1", appears as the Ucode of every preview row.
    BuildSchedulePreview(e.repo, e.calc.MemClass, QStringLiteral("1"), QStringLiteral("C-1"), true, day("2024-05-01"),
                         day("2024-05-04"));
    QStringList rows;
    for (int r = 0; r < e.calc.MemClass.rowCount(); ++r) {
        const auto &row = e.calc.MemClass.row(r);
        rows << row.UDate + QLatin1Char(' ') + row.TimeName + QLatin1Char(' ') + row.OnTime + QLatin1Char('-')
                    + row.OffTime + QLatin1Char(' ') + row.Ucode;
    }
    // Sorted on the start time; the holiday (a Thursday, slot 1) is gone.
    EXPECT_EQ(rows, (QStringList{"2024-05-04 Early 06:00-10:00 C-1", "2024-05-01 Late 14:00-22:00 C-1",
                                 "2024-05-03 Late 14:00-22:00 C-1"}));
    // A range whose end is before its start gives no rows. The three rows of the previous preview
    // are gone too, so each call replaces the table's contents.
    BuildSchedulePreview(e.repo, e.calc.MemClass, QStringLiteral("1"), QString(), true, day("2024-05-04"),
                         day("2024-05-01"));
    EXPECT_EQ(e.calc.MemClass.rowCount(), 0);
}
