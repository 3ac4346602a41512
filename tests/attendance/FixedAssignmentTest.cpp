// Punches on a fixed schedule: check-in and check-out windows, manual against automatic punches,
// outside pairs as status 3, night shifts.

#include "AssignmentScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// 08:00-17:00, check-in 07:00-08:30, check-out 17:00-19:00, every day of 2024-05-06 .. 05-10.
struct DayShift : AssignmentScenario {
    explicit DayShift(int maxWorkLong = 720)
    {
        // BasePar is a namespace-level setting, so each DayShift writes it again before start and
        // never runs with the value an earlier scenario left behind.
        personnel::BasePar.MaxWorkLong = maxWorkLong;
        // Arguments are period number, name, shift span, check-in window and check-out window;
        // everyDay repeats the period on each day of the range, and must run before start.
        everyDay(period(1, "Day", "08:00-17:00", "07:00-08:30", "17:00-19:00"));
        // Mode 1 assigns against the schedule just set up, whereas the no-schedule tests start
        // with 0.
        start(1);
    }
};

// One table-driven case: the punches fed in and what the scenario's text helpers must render
// afterwards.
struct Case {
    const char *name;
    // Each PunchSpec is a "day time" string and a recorded status, optionally followed by a manual
    // flag and a work code.
    std::initializer_list<PunchSpec> punches;
    // Expected written rows in order: day, time, status written, instance name or "-", then the
    // verdict ("ok", "drop", or "as X" for a converted status), with "manual" appended for manual
    // punches.
    QStringList rows;
    // Expected instances: day, period name, check-in and check-out time, "-" where none was taken;
    // an empty list means no instance at all.
    QStringList instances;
};

} // namespace

TEST(FixedAssignment, PunchesInAndAroundTheWindows)
{
    // Worked example from the second case: 08:30:59 is still inside the 07:00-08:30 check-in
    // window because the window's last minute covers all of its seconds.
    const Case cases[] = {
        {"the first punch in the check-in window wins; a later one between the windows is dropped",
         {{"06 07:58:30", 0}, {"06 08:05:00", 0}},
         {"06 07:58:30 0 Day ok", "06 08:05:00 0 - drop"},
         {"06 Day 07:58:30 -"}},
        {"the window's last minute holds any second of it",
         {{"06 08:30:59", 0}},
         {"06 08:30:59 0 Day ok"},
         {"06 Day 08:30:59 -"}},
        {"a check-out punch in the check-in window is the check-in, converted",
         {{"06 07:50:00", 1}},
         {"06 07:50:00 0 Day as In"},
         {"06 Day 07:50:00 -"}},
        {"the latest automatic punch in the check-out window wins",
         {{"06 07:55:00", 0}, {"06 17:05:00", 1}, {"06 17:40:00", 1}},
         {"06 07:55:00 0 Day ok", "06 17:05:00 1 Day drop", "06 17:40:00 1 Day ok"},
         {"06 Day 07:55:00 17:40:00"}},
        {"after a manual check-out a later punch is dropped",
         {{"06 07:55:00", 0}, {"06 17:05:00", 1, true}, {"06 17:40:00", 1}},
         {"06 07:55:00 0 Day ok", "06 17:05:00 1 Day ok manual", "06 17:40:00 1 Day drop"},
         {"06 Day 07:55:00 17:05:00"}},
        {"a manual check-in replaces the automatic one and drops its row",
         {{"06 07:55:00", 0}, {"06 08:10:00", 0, true}},
         {"06 07:55:00 0 Day drop", "06 08:10:00 0 Day ok manual"},
         {"06 Day 08:10:00 -"}},
        {"a break punch in the check-out window after the minimum work length is the check-out",
         {{"06 07:55:00", 0}, {"06 17:20:00", 2}, {"06 17:50:00", 5}},
         {"06 07:55:00 0 Day ok", "06 17:20:00 1 Day drop", "06 17:50:00 1 Day as Out"},
         {"06 Day 07:55:00 17:50:00"}},
        {"a break punch in the check-out window within the minimum work length is dropped",
         {{"06 07:55:00", 0}, {"06 17:01:00", 1}, {"06 17:05:00", 2}},
         {"06 07:55:00 0 Day ok", "06 17:01:00 1 Day ok", "06 17:05:00 2 - drop"},
         {"06 Day 07:55:00 17:01:00"}},
        // The latest row is dropped, not the earlier check-out's: the 17:05 row stays normal.
        {"a check-out after a dropped break punch drops that row again",
         {{"06 07:55:00", 0}, {"06 17:05:00", 1}, {"06 17:07:00", 2}, {"06 17:30:00", 1}},
         {"06 07:55:00 0 Day ok", "06 17:05:00 1 Day ok", "06 17:07:00 2 - drop", "06 17:30:00 1 Day ok"},
         {"06 Day 07:55:00 17:30:00"}},
        {"the first punch of a person in a check-out window with nothing before it is dropped",
         {{"06 17:20:00", 2}},
         {"06 17:20:00 2 Day drop"},
         {}},
        {"break punches twenty minutes apart between the windows pair up without instance",
         {{"06 07:55:00", 0}, {"06 10:00:00", 4}, {"06 10:20:00", 4}},
         {"06 07:55:00 0 Day ok", "06 10:00:00 4 - ok", "06 10:20:00 4 - ok"},
         {"06 Day 07:55:00 -"}},
        {"a check-in or check-out punch between the windows is dropped",
         {{"06 07:55:00", 0}, {"06 12:00:00", 1}, {"06 12:30:00", 3}},
         {"06 07:55:00 0 Day ok", "06 12:00:00 1 - drop", "06 12:30:00 3 - drop"},
         {"06 Day 07:55:00 -"}},
    };
    for (const Case &c : cases) {
        // Tags any failure with the case name, since all cases share one loop and one test name.
        SCOPED_TRACE(c.name);
        // A fresh scenario per case, so no punch of an earlier case can fill a window of a later
        // one.
        DayShift s;
        s.punches(c.punches);
        EXPECT_EQ(s.rows(), c.rows);
        EXPECT_EQ(s.instances(), c.instances);
    }
}

// Punches outside every window pair up as status 3 when their gap lies within the bounds; 20:00
// and 20:30 are 30 minutes apart, so both are written as 3, the first converted.
TEST(FixedAssignment, OutsidePunchesPairUpAsStatusThree)
{
    // Five minutes is under the 10-minute minimum, so neither punch of that pair is kept; a third
    // punch after a pair stays alone unless a fourth pairs with it.
    const Case cases[] = {
        {"thirty minutes apart: a pair, the one recorded otherwise converted",
         {{"06 20:00:00", 0}, {"06 20:30:00", 3}},
         {"06 20:00:00 3 - as Outside", "06 20:30:00 3 - ok"},
         {}},
        {"five minutes apart: the second is dropped",
         {{"06 20:00:00", 3}, {"06 20:05:00", 3}},
         {"06 20:00:00 3 - drop", "06 20:05:00 3 - drop"},
         {}},
        {"a third outside punch finds the pair taken and is dropped",
         {{"06 20:00:00", 3}, {"06 20:30:00", 3}, {"06 20:35:00", 3}},
         {"06 20:00:00 3 - ok", "06 20:30:00 3 - ok", "06 20:35:00 3 - drop"},
         {}},
        {"first with second, third with fourth",
         {{"06 20:00:00", 3}, {"06 20:30:00", 3}, {"06 20:35:00", 3}, {"06 21:00:00", 3}},
         {"06 20:00:00 3 - ok", "06 20:30:00 3 - ok", "06 20:35:00 3 - ok", "06 21:00:00 3 - ok"},
         {}},
        {"the person's first punch before the first day outside every span: no row",
         {{"05 15:00:00", 0}, {"06 07:55:00", 0}},
         {"06 07:55:00 0 Day ok"},
         {"06 Day 07:55:00 -"}},
        {"an outside punch after the day after the last day is not written",
         {{"10 07:55:00", 0}, {"11 10:00:00", 3}},
         {"10 07:55:00 0 Day ok"},
         {"10 Day 07:55:00 -"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DayShift s;
        s.punches(c.punches);
        EXPECT_EQ(s.rows(), c.rows);
        EXPECT_EQ(s.instances(), c.instances);
    }
}

// Both bounds are exclusive: with minimum 10 and maximum 60 minutes, gaps of exactly 600 s or 3600
// s do not pair, while 601 s and 3599 s do.
TEST(FixedAssignment, PairBoundsAreExclusive)
{
    struct Gap {
        const char *second;
        bool pair;
    };
    // Minimum 10, maximum 60 minutes.
    for (const Gap &g : {Gap{"06 20:10:00", false}, Gap{"06 20:10:01", true}, Gap{"06 20:59:59", true},
                         Gap{"06 21:00:00", false}}) {
        SCOPED_TRACE(g.second);
        // Lowers the maximum work length to 60 minutes, the upper pair bound under test.
        DayShift s(60);
        s.punches({{"06 20:00:00", 3}, {g.second, 3}});
        // Only the second punch's verdict is checked; a trailing " ok" means the pair was formed.
        EXPECT_EQ(s.rows().last().endsWith(QLatin1String(" ok")), g.pair);
    }
}

TEST(FixedAssignment, ManualPunchesAfterTheLastDay)
{
    // A manual check-out on the day after the last day is written; a manual check-in is not.
    DayShift out;
    out.punches({{"11 08:00:00", 1, true}});
    EXPECT_EQ(out.rows(), QStringList{"11 08:00:00 1 - ok manual"});

    DayShift in;
    // Neither the manual check-in nor the manual status-5 punch on day 11 is written, so one empty
    // list checks both.
    in.punches({{"11 08:00:00", 0, true}, {"11 08:30:00", 5, true}});
    EXPECT_TRUE(in.rows().isEmpty());

    // Within the range, a manual punch of another status is written as recorded, without instance.
    DayShift other;
    other.punches({{"06 10:00:00", 5, true}});
    EXPECT_EQ(other.rows(), QStringList{"06 10:00:00 5 - ok manual"});
}

TEST(FixedAssignment, OnlyTheEarlierOfTwoInstancesAroundAPunchIsConsidered)
{
    AssignmentScenario s;
    // AM's check-out window 11:30-13:30 overlaps PM's check-in window 12:30-13:30, so a punch at
    // 12:45 lies in both.
    s.everyDay({period(1, "AM", "08:00-12:00", "07:00-09:00", "11:30-13:30", 0.5, 240),
                period(2, "PM", "13:00-17:00", "12:30-13:30", "16:30-18:00", 0.5, 240)});
    s.start(1);
    s.punches({{"06 07:55:00", 0}, {"06 12:45:00", 0}, {"06 17:05:00", 1}});
    // 12:45 lies in both spans: it is AM's check-out, PM gets no check-in.
    EXPECT_EQ(s.rows(), (QStringList{"06 07:55:00 0 AM ok", "06 12:45:00 1 AM as Out", "06 17:05:00 1 PM ok"}));
    // PM keeps an instance with "-" for its missing check-in and the 17:05 check-out.
    EXPECT_EQ(s.instances(), (QStringList{"06 AM 07:55:00 12:45:00", "06 PM - 17:05:00"}));
}

TEST(FixedAssignment, NightShiftsAcrossMidnight)
{
    AssignmentScenario s;
    // The check-out window 05:00-07:00 falls on the next calendar day, so each night's check-out
    // lands on the following date.
    s.everyDay(period(2, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00"));
    s.start(1);
    // The last day's night ends on the day after the last day: its check-out still counts.
    s.punches({{"06 21:50:00", 0}, {"07 06:05:00", 1}, {"10 21:55:00", 0}, {"11 06:10:00", 1}});
    EXPECT_EQ(s.rows(), (QStringList{"06 21:50:00 0 Night ok", "07 06:05:00 1 Night ok", "10 21:55:00 0 Night ok",
                                     "11 06:10:00 1 Night ok"}));
    EXPECT_EQ(s.instances(), (QStringList{"06 Night 21:50:00 06:05:00", "10 Night 21:55:00 06:10:00"}));
    // The punches are listed on the days they fall on; the day after the last day has no row.
    EXPECT_EQ(s.person->MemRec[0].Utime, QStringLiteral("21:50:00"));
    EXPECT_EQ(s.person->MemRec[1].Utime, QStringLiteral("06:05:00"));
    EXPECT_EQ(s.person->MemRec[4].Utime, QStringLiteral("21:55:00"));
    EXPECT_EQ(s.person->MemRec.size(), 5u);
}

TEST(FixedAssignment, CheckInTakesThePunchsWorkCodeName)
{
    AssignmentScenario s;
    s.everyDay(period(1, "Day", "08:00-17:00", "07:00-08:30", "17:00-19:00"));
    // The code-to-name table must be filled before start for the lookup to see it.
    s.repo.workCodeRows = {{QStringLiteral("3"), QStringLiteral("Repairs")}};
    s.start(1);
    // The fourth PunchSpec field is the punch's work code; 9 has no entry in workCodeRows.
    s.punches({{"06 07:55:00", 0, false, 3}, {"07 07:55:00", 0, false, 9}});
    // MemTab holds one row per instance, so index 1 is day 07's instance, whose unknown code
    // leaves the name empty.
    EXPECT_EQ(s.person->MemTab[0].UWorkname, QStringLiteral("Repairs"));
    EXPECT_EQ(s.person->MemTab[1].UWorkname, QString()); // an unknown code
    EXPECT_EQ(s.person->MemRecord[0].UWorktype, 3);
}
