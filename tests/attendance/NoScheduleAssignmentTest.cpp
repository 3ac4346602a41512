// Punches without schedule: check-ins and check-outs by the gap to the latest row, bounded by the
// minimum (10) and maximum (720) work length; only punches of [From, To+1] count.

#include "AssignmentScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

struct Case {
    const char *name;
    std::initializer_list<PunchSpec> punches;
    QStringList rows;
};

} // namespace

TEST(NoScheduleAssignment, PairsByTheGap)
{
    const Case cases[] = {
        {"a check-in and a check-out",
         {{"06 08:00:00", 0}, {"06 17:30:00", 1}},
         {"06 08:00:00 0 - ok", "06 17:30:00 1 - ok"}},
        {"of a burst the last is the check-in",
         {{"06 08:00:00", 0}, {"06 08:05:00", 0}, {"06 08:09:00", 0}},
         {"06 08:00:00 0 - drop", "06 08:05:00 0 - drop", "06 08:09:00 0 - ok"}},
        {"soon after a check-out: dropped as status 1, measured from the latest",
         {{"06 08:00:00", 0}, {"06 17:30:00", 1}, {"06 17:35:00", 1}, {"06 17:44:00", 0}},
         {"06 08:00:00 0 - ok", "06 17:30:00 1 - ok", "06 17:35:00 1 - drop", "06 17:44:00 1 - drop"}},
        {"beyond the maximum the open check-in is dropped",
         {{"06 08:00:00", 0}, {"06 21:00:00", 0}},
         {"06 08:00:00 0 - drop", "06 21:00:00 0 - ok"}},
        {"exactly the minimum gives a check-out",
         {{"06 08:00:00", 0}, {"06 08:10:00", 1}},
         {"06 08:00:00 0 - ok", "06 08:10:00 1 - ok"}},
        {"a second less than the minimum does not",
         {{"06 08:00:00", 0}, {"06 08:09:59", 1}},
         {"06 08:00:00 0 - drop", "06 08:09:59 0 - as In"}},
        {"exactly the maximum gives a check-out",
         {{"06 08:00:00", 0}, {"06 20:00:00", 2}},
         {"06 08:00:00 0 - ok", "06 20:00:00 1 - as Out"}},
        {"a second more than the maximum does not",
         {{"06 08:00:00", 0}, {"06 20:00:01", 1}},
         {"06 08:00:00 0 - drop", "06 20:00:01 0 - as In"}},
        {"a check-out punch with no open check-in is a check-in",
         {{"06 08:00:00", 1}},
         {"06 08:00:00 0 - as In"}},
        {"after a check-out the next punch in range is a check-in",
         {{"06 08:00:00", 0}, {"06 12:00:00", 1}, {"06 13:00:00", 1}, {"06 17:00:00", 1}},
         {"06 08:00:00 0 - ok", "06 12:00:00 1 - ok", "06 13:00:00 0 - as In", "06 17:00:00 1 - ok"}},
        {"a manual check-in drops the open automatic one",
         {{"06 08:00:00", 0}, {"06 08:30:00", 0, true}, {"06 17:00:00", 1}},
         {"06 08:00:00 0 - drop", "06 08:30:00 0 - ok manual", "06 17:00:00 1 - ok"}},
        {"a manual punch is written as recorded",
         {{"06 08:00:00", 0}, {"06 12:00:00", 5, true}, {"06 17:00:00", 1, true}},
         {"06 08:00:00 0 - ok", "06 12:00:00 5 - ok manual", "06 17:00:00 1 - ok manual"}},
        // Left open: soon after a manual punch of another status nothing is open, so a check-in.
        {"soon after a manual punch of another status",
         {{"06 12:00:00", 5, true}, {"06 12:05:00", 1}},
         {"06 12:00:00 5 - ok manual", "06 12:05:00 0 - as In"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AssignmentScenario s;
        s.start(0);
        s.punches(c.punches);
        EXPECT_EQ(s.rows(), c.rows);
        EXPECT_TRUE(s.person->MemTab.empty());
    }
}

TEST(NoScheduleAssignment, OnlyPunchesFromTheFirstDayToTheMidnightAfterTheLast)
{
    AssignmentScenario s;
    s.start(0);
    s.punches({{"05 23:00:00", 0}, {"06 00:00:00", 0}, {"10 22:00:00", 0}, {"11 00:00:00", 1}, {"11 00:30:00", 1}});
    // The first day's open check-in is dropped by the gap of days.
    EXPECT_EQ(s.rows(), (QStringList{"06 00:00:00 0 - drop", "10 22:00:00 0 - ok", "11 00:00:00 1 - ok"}));
    // Ignored punches are not listed either; the midnight after the last day has no day row.
    EXPECT_EQ(s.person->MemRec[0].Utime, QStringLiteral("00:00:00"));
    EXPECT_EQ(s.person->MemRec[0].Times, 1);
    EXPECT_EQ(s.person->MemRec[4].Times, 1);
}
