// A person's month through the whole pipeline: totals in MemStat and the database table, the shift
// marks, the leave and pair rows of MemAbnor, the monthly symbols and day totals.

#include "StatScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// Tolerance for totals that are minutes divided by 60.
constexpr double kEps = 1e-6;

// Every weekday of May 2024 except those listed.
std::vector<int> weekdaysOfMayExcept(std::initializer_list<int> skip)
{
    // Keeps the days whose weekdayOf is neither 0 nor 6, which gives 23 days in May 2024, less the
    // skipped ones.
    std::vector<int> days;
    for (int d = 1; d <= 31; ++d) {
        const int wd = weekdayOf(dayFromCivil(2024, 5, d));
        if (wd != 0 && wd != 6 && std::find(skip.begin(), skip.end(), d) == skip.end())
            days.push_back(d);
    }
    return days;
}

// One workDays call per day, with the default punches at 08:55 and 18:02.
void workOn(StatScenario &s, const std::vector<int> &days)
{
    for (int d : days)
        s.workDays({d});
}

} // namespace

// Eighteen days are on time. 6 May is 20 minutes late, 7 May 30 minutes early, and 9 May 6 minutes
// late and 10 early. 8 May has no punch, and 13 May only a check-in.
TEST(StatUserMonth, OnTimeLateEarlyAndAbsent)
{
    StatScenario s;
    s.weekdays();
    workOn(s, weekdaysOfMayExcept({6, 7, 8, 9, 13}));
    s.workDays({6}, "09:20:00");            // 20 minutes late
    s.workDays({7}, "08:55:00", "17:30:00"); // 30 minutes early
    s.workDays({9}, "09:06:00", "17:50:00"); // late and early
    s.punch("2024-05-13 08:55:00", 0);       // no check-out: absent (the period requires it)
    s.evaluate();

    // 23 weekdays of 480 minutes; 8 and 13 May absent.
    EXPECT_DOUBLE_EQ(s.stat("Normal"), 23 * 480);
    // 21 of 23 days are attended; Latetime is 20 + 6 = 26 and Earlytime 30 + 10 = 40 minutes.
    EXPECT_DOUBLE_EQ(s.stat("Actual"), 21 * 480);
    EXPECT_DOUBLE_EQ(s.stat("Absenttime"), 2 * 480);
    EXPECT_DOUBLE_EQ(s.stat("Latetime"), 26);
    EXPECT_DOUBLE_EQ(s.stat("Earlytime"), 40);
    // Worktime is 10080 worked minutes less 66 late or early, over 60. Presence on the next line
    // is 18 * 547 + 522 + 515 + 524 = 11407 minutes, 190.1167 hours, expected as 190.12.
    EXPECT_NEAR(s.stat("Worktime"), (21 * 480 - 66) / 60.0, kEps); // 166.9
    // Presence: 18 days of 9:07, then 8:42, 8:35 and 8:44.
    EXPECT_NEAR(s.stat("UWorktime"), 190.12, kEps);
    // 21 / 23 = 91.3 %, kept as 91.
    EXPECT_DOUBLE_EQ(s.stat("Attrate"), 91); // 21 of 23
    EXPECT_EQ(s.stat("Noin") + s.stat("Noout"), 0);
    EXPECT_DOUBLE_EQ(s.stat("Overtime"), 0);
    // The column named after the period Day counts its 21 attended shifts.
    EXPECT_EQ(s.calc.MemStat.value(0, QStringLiteral("Day")).toInt(), 21); // the period's count

    // The database row carries the same totals as the memory row.
    const SqlMemStatRow &sql = s.sqlRow();
    EXPECT_EQ(sql.Userid, QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(sql.Normal, 23 * 480);
    EXPECT_DOUBLE_EQ(sql.Absenttime, 960);
    EXPECT_NEAR(sql.Worktime, 166.9, kEps);
    EXPECT_DOUBLE_EQ(sql.Attrate, 91);

    // The instances keep their verdicts for the shift results.
    const auto &tab = s.person->MemTab;
    // Finds the instance on a given day of May, and throws if that day has none.
    auto on = [&](int d) -> const ShiftInstance & {
        for (const ShiftInstance &i : tab)
            if (civilFromDay(i.UDate).day == d)
                return i;
        throw std::runtime_error("no instance");
    };
    EXPECT_EQ(clockDurationText(on(6).TLate), QStringLiteral("00:20:00"));
    EXPECT_EQ(clockDurationText(on(6).AWorktime), QStringLiteral("07:40:00"));
    EXPECT_EQ(clockDurationText(on(7).TEarly), QStringLiteral("00:30:00"));
    EXPECT_TRUE(on(8).IsNowork);
    EXPECT_TRUE(on(13).IsNowork);
    EXPECT_EQ(clockDurationText(on(2).UWorktime), QStringLiteral("09:07:00"));
    EXPECT_FALSE(on(2).TAdd) << "the person earns no overtime";

    // The monthly symbols and day totals.
    EXPECT_EQ(s.daySymbols(1), QStringLiteral("N"));
    // Each finding has one symbol, joined by a space when a day has two, and the entry is empty
    // where there is no instance.
    EXPECT_EQ(s.daySymbols(4), QString()); // a Saturday without instance
    EXPECT_EQ(s.daySymbols(6), QStringLiteral("L"));
    EXPECT_EQ(s.daySymbols(7), QStringLiteral("E"));
    EXPECT_EQ(s.daySymbols(8), QStringLiteral("A"));
    EXPECT_EQ(s.daySymbols(9), QStringLiteral("L E"));
    const attendance::TMemDayRow &month = s.calc.MemDay.row(0);
    EXPECT_EQ(month.LateTimes, 2);
    EXPECT_EQ(month.EarlyTimes, 2);
    EXPECT_DOUBLE_EQ(month.AbsentDays, 2);
    EXPECT_DOUBLE_EQ(month.ActualDays, 21);

    // 9 May shows its punches as HH:mm, 6 late and 10 early minutes, and WorkTime 8 - 0.1 - 0.17
    // hours, with the 10 minutes as 0.17.
    const attendance::TMemDayListRow &d9 = s.detail(9);
    EXPECT_EQ(d9.TimeTable[0], QStringLiteral("Day"));
    EXPECT_EQ(d9.CheckTime[0], QStringLiteral("09:06"));
    EXPECT_EQ(d9.CheckTime[1], QStringLiteral("17:50"));
    EXPECT_EQ(d9.LateTime, 6);
    EXPECT_EQ(d9.EarlyTime, 10);
    EXPECT_NEAR(d9.WorkTime, 8.0 - 0.1 - 0.17, kEps);
    EXPECT_DOUBLE_EQ(d9.fLateTime, 6);
    EXPECT_DOUBLE_EQ(d9.fEarlyTime, 10);
    // 8 May shows the absence as 8.0 hours and one day in the hour fields, and as 480 minutes in
    // the f field.
    const attendance::TMemDayListRow &d8 = s.detail(8);
    EXPECT_DOUBLE_EQ(d8.AbsentTime, 8.0);
    EXPECT_DOUBLE_EQ(d8.AbsentDays, 1);
    EXPECT_DOUBLE_EQ(d8.fAbsentTime, 480);
    EXPECT_DOUBLE_EQ(s.detail(1).WorkTime, 8.0);
    EXPECT_DOUBLE_EQ(s.detail(1).ActualDays, 1);

    // The run's month sheet copy and shift results carry the same.
    ASSERT_EQ(s.calc.MemDayList2.rowCount(), 31);
    EXPECT_EQ(s.calc.MemDayList2.row(8).LateTimes, 1);
    ASSERT_EQ(s.calc.MemUClass.rowCount(), 23);
    EXPECT_EQ(s.calc.MemUClass.row(3).TLate, QStringLiteral("00:20:00")); // 6 May is the fourth weekday
}

// Overtime counts from 30 minutes before and after work, in hours stepped by 0.5 down. Work days
// put 1 hour at level 1, then the rest at level 2. Rest days put 0 at level 1, up to 2 at level 2,
// then the rest at level 3.
TEST(StatUserMonth, OvertimeBeforeAndAfterWorkInThreeCappedLevelsByDayKind)
{
    StatScenario s;
    personnel::BasePar.Isovertime = true;
    personnel::BasePar.Overtime = 30;
    personnel::BasePar.IsovertimeIn = true;
    personnel::BasePar.OvertimeIn = 30;
    personnel::BasePar.gw_leave1 = 1, personnel::BasePar.gw_leave2 = 24;      // work days: 1 hour at level 1
    personnel::BasePar.gr_leave1 = 0, personnel::BasePar.gr_leave2 = 2, personnel::BasePar.gr_leave3 = 24; // rest days
    personnel::BasePar.WOvertime = 1, personnel::BasePar.HOvertime = 1.5L, personnel::BasePar.FOvertime = 2;
    personnel::TRULE &ot = personnel::StatRules[personnel::ItemOvertime];
    ot.Units = 1, ot.MinUnit = 0.5L, ot.SRControl = 0; // hours, half hours down
    s.who.Isovertime = true;
    const Period late = period(1, "Day", "09:00-18:00", "07:00-12:00", "17:00-23:00");
    // Every day has an instance, so the 26 days without punches are absent: 26 * 480.
    s.everyDay(late);
    s.repo.holidayRows = {{day("2024-05-01"), 0}};
    s.workDays({1}, "08:00:00", "19:00:00"); // holiday: 1 h before and 1 h after
    s.workDays({4}, "09:00:00", "20:30:00"); // Saturday: 2.5 h after
    s.workDays({6}, "08:40:00", "18:45:00"); // work day: 20 min early is not enough, 45 min after
    s.workDays({7}, "08:29:00", "18:00:00"); // work day: 31 min before
    s.workDays({8}, "09:00:00", "21:00:00"); // work day: 3 h after
    s.evaluate();

    // Level 1 gets 6 May's 45 minutes after and 7 May's 31 before, each 0.5 after stepping down,
    // plus 8 May's first hour. Level 2 gets 8 May's other 2 hours and 4 May's first 2. Level 3
    // gets 4 May's last 0.5 and the holiday's 2.
    EXPECT_NEAR(s.stat("Overtime1"), 0.5 + 0.5 + 1, kEps);
    EXPECT_NEAR(s.stat("Overtime2"), 2 + 2, kEps);   // 8 May above the cap, and 4 May up to 2 h
    EXPECT_NEAR(s.stat("Overtime3"), 0.5 + 2, kEps); // 4 May beyond 2 h, and the holiday
    // Weighted by 1, 1.5 and 2: 2 + 6 + 5 = 13.
    EXPECT_NEAR(s.stat("Overtime"), 2 * 1 + 4 * 1.5 + 2.5 * 2, kEps);
    EXPECT_NEAR(s.sqlRow().Overtime, 13, kEps) << "the database row carries the memory row's overtime";
    EXPECT_NEAR(s.stat("Worktime"), 5 * 8, kEps);
    EXPECT_DOUBLE_EQ(s.stat("Absenttime"), 26 * 480);

    EXPECT_EQ(s.daySymbols(1), QStringLiteral("J"));
    EXPECT_EQ(s.daySymbols(2), QStringLiteral("A"));
    EXPECT_EQ(s.daySymbols(8), QStringLiteral("J"));
    // 8 May has 3 hours of overtime on top of the 8-hour shift, so WorkTime is 11.
    EXPECT_DOUBLE_EQ(s.detail(8).OverTime, 3.0);
    EXPECT_DOUBLE_EQ(s.detail(8).WorkTime, 11.0);
    EXPECT_DOUBLE_EQ(s.detail(8).fOverTime, 3.0);
    EXPECT_DOUBLE_EQ(s.detail(6).fOverTime, 0.5);

    // Counted as occurrences: one per instance with overtime, and one on its day's level.
    StatScenario c;
    // The new scenario's constructor resets the rules and part of BasePar, so the first run's
    // parameters are copied back before only Istimes changes.
    personnel::BasePar = s.run->params.basePar;
    personnel::StatRules[personnel::ItemOvertime].Istimes = true;
    c.who.Isovertime = true;
    c.everyDay(late);
    c.repo.holidayRows = s.repo.holidayRows;
    c.repo.punchRows = s.repo.punchRows;
    c.evaluate();
    // Each instance with overtime counts once, on the lowest level it reaches: 6, 7 and 8 May on
    // level 1, 4 May on level 2 and the holiday on level 3, weighted 3 + 1.5 + 2.
    EXPECT_DOUBLE_EQ(c.stat("Overtime1"), 3);
    EXPECT_DOUBLE_EQ(c.stat("Overtime2"), 1);
    EXPECT_DOUBLE_EQ(c.stat("Overtime3"), 1);
    EXPECT_DOUBLE_EQ(c.sqlRow().Overtime, 3 * 1 + 1 * 1.5 + 1 * 2);
}

// An overtime period counts all attended time, 17:30 to 22:00 = 4.5 hours with the 0.01 step, as
// level-1 overtime for an earner and as nothing otherwise. Its 240 minutes still go to Normal and
// Actual, but not to Worktime.
TEST(StatUserMonth, OvertimePeriodCountsWholeAsOvertimeOnlyForPeopleEarningIt)
{
    for (bool earns : {true, false}) {
        SCOPED_TRACE(earns);
        StatScenario s;
        personnel::BasePar.IsovertimeIn = true;
        personnel::BasePar.OvertimeIn = 0;
        personnel::StatRules[personnel::ItemOvertime].Units = 1;
        personnel::StatRules[personnel::ItemOvertime].MinUnit = 0.01L;
        Period evening = period(2, "Evening", "18:00-22:00", "17:00-19:00", "21:00-23:00", 0.5, 240);
        evening.IsOverTime = true;
        s.who.Isovertime = earns;
        s.everyDay(evening);
        s.workDays({6}, "17:30:00", "22:00:00");
        s.evaluate("2024-05-06", "2024-05-06");
        EXPECT_DOUBLE_EQ(s.stat("Overtime1"), earns ? 4.5 : 0);
        EXPECT_DOUBLE_EQ(s.stat("Worktime"), 0);
        EXPECT_DOUBLE_EQ(s.stat("Normal"), 240);
        EXPECT_DOUBLE_EQ(s.stat("Actual"), 240);
        EXPECT_EQ(s.calc.MemStat.value(0, QStringLiteral("Evening")).toInt(), 1);
        EXPECT_EQ(clockDurationText(s.person->MemTab.at(0).TAdd), earns ? QStringLiteral("04:30:00") : QString());
    }
}

// Sick leave is counted in hours, stepped by 0.5 down, and class 0 is the business trip. The April
// leave and the class 99 leave change nothing, as 20 May's N shows.
TEST(StatUserMonth, LeaveOverPartOfAShiftAndAWholeAbsentShiftAndABusinessTrip)
{
    StatScenario s;
    LeaveClassRow sick;
    sick.Classid = 1;
    sick.Classname = QStringLiteral("Sick");
    sick.IsLeave = true;
    sick.Units = 1;
    sick.MinUnit = 0.5;
    sick.SRControl = 0;
    sick.Showas = QStringLiteral("S");
    s.repo.leaveClassRows = {sick};
    s.weekdays();
    workOn(s, weekdaysOfMayExcept({7, 8, 9, 10}));
    s.workDays({10}, "11:00:00"); // two hours late, excused by the morning's leave
    s.leave("2024-05-06 10:00:00", "2024-05-06 12:00:00", 1, "doctor");
    s.leave("2024-05-07 08:00:00", "2024-05-07 19:00:00", 1);
    s.leave("2024-05-08 00:00:00", "2024-05-09 23:59:00", 0, "fair");
    s.leave("2024-05-10 08:00:00", "2024-05-10 12:00:00", 1);
    s.leave("2024-04-20 08:00:00", "2024-04-30 18:00:00", 1); // before the range
    s.leave("2024-05-20 08:00:00", "2024-05-20 18:00:00", 99); // a class that no longer exists
    s.evaluate();

    EXPECT_DOUBLE_EQ(s.stat("Normal"), 23 * 480);
    EXPECT_DOUBLE_EQ(s.stat("Absenttime"), 0) << "the leave and the trip replace the three absences";
    // 20 attended shifts, less 120 minutes of leave on 6 May and the 180 minutes that overlap the
    // 09:00 start on 10 May.
    EXPECT_DOUBLE_EQ(s.stat("Actual"), 20 * 480 - 120 - 180);
    EXPECT_DOUBLE_EQ(s.stat("Latetime"), 0) << "taken back";
    EXPECT_NEAR(s.stat("Worktime"), 160 - 2 - 3, kEps);
    // Leave is 120 + 480 + 180 minutes, Sick is 2 + 8 + 3 hours, and the two trip shifts are 2 *
    // 480 = 960.
    EXPECT_DOUBLE_EQ(s.stat("Leave"), 120 + 480 + 180);
    EXPECT_DOUBLE_EQ(s.stat("Sick"), 2.0 + 8.0 + 3.0);
    EXPECT_DOUBLE_EQ(s.stat("Busyleave"), 960);
    EXPECT_EQ(s.stat("Noin"), 0);
    // Attended 20 - 0.25 - 0.375 work days and 2 on the trip, of 23.
    EXPECT_DOUBLE_EQ(s.stat("Attrate"), 93);
    EXPECT_DOUBLE_EQ(s.sqlRow().BLeave, 960);

    // Each row shows the leave's whole span and the part inside shifts: 7 May's 11 hours hold 8
    // hours of work, and the trip holds 16 hours over two shifts.
    EXPECT_EQ(s.abnorRows(), (QStringList{"Sick 05-06 10:00 05-06 12:00 02:00:00 02:00:00 0.2 doctor",
                                          "Sick 05-07 08:00 05-07 19:00 11:00:00 08:00:00 1",
                                          "Trip 05-08 00:00 05-09 23:59 47:59:00 16:00:00 2 fair",
                                          "Sick 05-10 08:00 05-10 12:00 04:00:00 03:00:00 0.4"}));

    EXPECT_EQ(s.daySymbols(6), QStringLiteral("S"));
    EXPECT_EQ(s.daySymbols(7), QStringLiteral("S"));
    EXPECT_EQ(s.daySymbols(8), QStringLiteral("T"));
    EXPECT_EQ(s.daySymbols(10), QStringLiteral("S"));
    EXPECT_EQ(s.daySymbols(20), QStringLiteral("N"));
    EXPECT_EQ(s.detail(6).LeaveClass, QStringLiteral("Sick"));
    EXPECT_DOUBLE_EQ(s.detail(6).LeaveTime, 2.0);
    EXPECT_DOUBLE_EQ(s.detail(6).QJTime, 2.0);
    EXPECT_DOUBLE_EQ(s.detail(6).WorkTime, 6.0);
    EXPECT_DOUBLE_EQ(s.detail(8).GCTime, 8.0);
    EXPECT_DOUBLE_EQ(s.calc.MemDay.row(0).ActualDays, 18);
    EXPECT_DOUBLE_EQ(s.calc.MemDay.row(0).AbsentDays, 0);
}

// MustIn is off, so a missing check-in alone is not absence. The part of the leave inside the
// 09:00-18:00 shift goes to MemoTime and comes off Actual and Worktime.
TEST(StatUserMonth, LeaveRulesOnOneShift)
{
    struct Case {
        const char *what;
        const char *in, *out; // punches on 6 May, "" for none
        const char *begin, *end;
        const char *memoTime;
        int noin;
        bool nowork;
        double absent, actual, worktime;
    } cases[] = {
        {"inside the morning: the check-in is still asked for", "", "18:02:00", "2024-05-06 10:00:00",
         "2024-05-06 12:00:00", "02:00:00", 1, false, 0, 360, 6},
        {"from before the start: the missing check-in is excused", "", "18:02:00", "2024-05-06 08:00:00",
         "2024-05-06 12:00:00", "03:00:00", 0, false, 0, 300, 5},
        {"beginning exactly at the end: absence cleared, nothing taken off", "", "", "2024-05-06 18:00:00",
         "2024-05-06 20:00:00", "00:00:00", 1, false, 480, 0, 0},
        {"over a whole worked shift", "08:55:00", "18:02:00", "2024-05-06 08:00:00", "2024-05-06 19:00:00",
         "08:00:00", 0, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StatScenario s;
        s.repo.leaveClassRows = {{1, QStringLiteral("Sick"), 0, 0, 1, 2, false, false, QStringLiteral("S"), true}};
        Period free = officeDay();
        free.MustIn = false; // a missing check-in is not absence
        s.weekdays(free);
        if (*c.in)
            s.punch(QByteArray("2024-05-06 ") + c.in, 0);
        if (*c.out)
            s.punch(QByteArray("2024-05-06 ") + c.out, 1);
        s.leave(c.begin, c.end, 1);
        s.evaluate("2024-05-06", "2024-05-06");
        // The only instance of the one-day run.
        const ShiftInstance &i = s.person->MemTab.at(0);
        EXPECT_EQ(clockDurationText(i.MemoTime), QString::fromLatin1(c.memoTime));
        EXPECT_EQ(i.Memo, QStringLiteral("Sick"));
        EXPECT_EQ(s.stat("Noin"), c.noin);
        EXPECT_EQ(i.IsNowork, c.nowork);
        EXPECT_DOUBLE_EQ(s.stat("Absenttime"), c.absent);
        EXPECT_DOUBLE_EQ(s.stat("Actual"), c.actual);
        EXPECT_DOUBLE_EQ(s.stat("Worktime"), c.worktime);
    }
}

// 6 May's whole-shift leave and a one-hour leave inside it give Leave 480 + 60. The trip over the
// worked 7 and 8 May counts those days once in the rate: (2 - 2 + 2) / 3 = 66.7, kept as 67.
TEST(StatUserMonth, TwoLeavesOverOneAbsentShiftAndTripsInTheRate)
{
    StatScenario s;
    s.repo.leaveClassRows = {{1, QStringLiteral("Sick"), 0, 0, 1, 2, false, false, QStringLiteral("S"), true}};
    s.weekdays();
    s.workDays({7, 8});
    s.leave("2024-05-06 08:00:00", "2024-05-06 19:00:00", 1);
    s.leave("2024-05-06 10:00:00", "2024-05-06 11:00:00", 1); // taken out of work, which is 0
    s.leave("2024-05-07 00:00:00", "2024-05-08 23:00:00", 0); // a trip over two worked days
    s.evaluate("2024-05-06", "2024-05-08");
    EXPECT_DOUBLE_EQ(s.stat("Absenttime"), 0);
    EXPECT_DOUBLE_EQ(s.stat("Worktime"), 0) << "never below 0 under leave";
    EXPECT_DOUBLE_EQ(s.stat("Leave"), 480 + 60);
    // Attended 2 worked days less the 2 of the trip, plus the 2 trip days, of 3.
    EXPECT_DOUBLE_EQ(s.stat("Attrate"), 67);
}
