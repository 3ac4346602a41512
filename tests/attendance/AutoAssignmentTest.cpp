// Punches on automatic scheduling: candidates completed by punches, weighed by covering and by
// distance, adopted under the same-times rule; no punches, no instance.

#include "AssignmentScenario.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using namespace enginetest;

namespace {

// Automatic scheduling on one day, 2024-05-06.
struct Auto : AssignmentScenario {
    explicit Auto(std::initializer_list<Period> periods)
    {
        allowed(periods);
        start(2, "2024-05-06", "2024-05-06");
    }
};

Period day(int id = 1)
{
    return period(id, "Day", "08:00-17:00", "07:00-09:00", "16:00-18:00", 1, 540);
}

} // namespace

TEST(AutoAssignment, ACoveringCandidateIsAdoptedWithItsRows)
{
    Auto s({day()});
    s.punches({{"06 07:55:00", 0}});
    EXPECT_EQ(s.rows(), QStringList{"06 07:55:00 0 - drop"}); // until a punch completes the candidate
    EXPECT_TRUE(s.person->MemTab.empty());
    s.punches({{"06 17:05:00", 1}});
    EXPECT_EQ(s.rows(), (QStringList{"06 07:55:00 0 Day ok", "06 17:05:00 1 Day ok"}));
    EXPECT_EQ(s.instances(), QStringList{"06 Day 07:55:00 17:05:00"});
    EXPECT_EQ(s.person->MemTab[0].WorkLong, 540);
    EXPECT_FALSE(s.person->MemTab[0].gbreaktime);
}

TEST(AutoAssignment, AdoptedRowsKeepTheirRecordedStatus)
{
    Auto s({day()});
    s.punches({{"06 07:55:00", 4}, {"06 17:05:00", 0}});
    // A check-in recorded as 4 stays Utype 4, converted to status 0.
    EXPECT_EQ(s.rows(), (QStringList{"06 07:55:00 4 Day as In", "06 17:05:00 0 Day as Out"}));
}

TEST(AutoAssignment, TheNearerCandidateWinsWhenNoneCovers)
{
    Auto s({period(1, "A", "08:00-17:00", "07:00-09:00", "16:00-18:30"),
            period(2, "B", "09:00-18:00", "08:00-10:00", "17:00-19:00")});
    s.punches({{"06 08:50:00", 0}, {"06 17:55:00", 1}});
    // A is 50 + 55 = 105 minutes off, B 10 + 5 = 15: A is deleted when B is weighed.
    EXPECT_EQ(s.rows(), (QStringList{"06 08:50:00 0 B ok", "06 17:55:00 1 B ok"}));
    EXPECT_EQ(s.instances(), QStringList{"06 B 08:50:00 17:55:00"});
    EXPECT_EQ(s.candidates(), QStringList{"06 B 08:50:00 17:55:00"});
}

TEST(AutoAssignment, ASmallerDistanceDeletesTheCandidateJustBeforeIt)
{
    // Checked in at 07:50 and out at 17:00 for all three: distances 5, 6 and 4 in set order.
    Auto s({period(1, "C5", "07:51-17:04", "07:00-08:30", "16:30-18:00"),
            period(2, "C6", "07:52-17:04", "07:00-08:30", "16:30-18:00"),
            period(3, "C4", "07:53-17:01", "07:00-08:30", "16:30-18:00")});
    s.punches({{"06 07:50:00", 0}, {"06 17:00:00", 1}});
    // The 6 goes when the 4 is weighed, and the first left (5) is adopted, not the nearest.
    EXPECT_EQ(s.candidates(), (QStringList{"06 C5 07:50:00 17:00:00", "06 C4 07:50:00 17:00:00"}));
    EXPECT_EQ(s.instances(), QStringList{"06 C5 07:50:00 17:00:00"});
}

TEST(AutoAssignment, OnlyTheCoveringCandidateIsAdopted)
{
    Auto s({period(1, "Long", "07:00-17:30", "06:30-08:00", "17:00-18:00", 1, 630), day(2)});
    s.punches({{"06 07:55:00", 0}, {"06 17:05:00", 1}});
    EXPECT_EQ(s.instances(), QStringList{"06 Day 07:55:00 17:05:00"});
    EXPECT_EQ(s.rows(), (QStringList{"06 07:55:00 0 Day ok", "06 17:05:00 1 Day ok"}));
}

TEST(AutoAssignment, ALaterCheckOutOfAnAdoptedCandidate)
{
    // Covering: the copy with the same times and equal length stays with the earlier check-out.
    Auto covering({day()});
    covering.punches({{"06 07:55:00", 0}, {"06 17:05:00", 1}, {"06 17:40:00", 1}});
    EXPECT_EQ(covering.candidates(), QStringList{"06 Day 07:55:00 17:40:00"});
    EXPECT_EQ(covering.instances(), QStringList{"06 Day 07:55:00 17:05:00"});
    EXPECT_EQ(covering.rows(), (QStringList{"06 07:55:00 0 Day ok", "06 17:05:00 1 Day ok", "06 17:40:00 1 - drop"}));

    // Not covering (late): the copy is replaced.
    Auto late({day()});
    late.punches({{"06 08:10:00", 0}, {"06 17:05:00", 1}, {"06 17:40:00", 1}});
    EXPECT_EQ(late.instances(), QStringList{"06 Day 08:10:00 17:40:00"});
    EXPECT_EQ(late.rows(), (QStringList{"06 08:10:00 0 Day ok", "06 17:05:00 1 Day ok", "06 17:40:00 1 Day ok"}));
}

TEST(AutoAssignment, ManualPunches)
{
    // A manual punch of another status is written as recorded and touches no candidate.
    Auto other({day()});
    other.punches({{"06 10:00:00", 2, true}});
    EXPECT_EQ(other.rows(), QStringList{"06 10:00:00 2 - ok manual"});
    EXPECT_EQ(other.candidates(), QStringList{"06 Day - -"});

    // A manual check-in replaces the check-in taken; a manual check-out never replaces one taken.
    Auto in({day()});
    in.punches({{"06 07:10:00", 0}, {"06 07:50:00", 0, true}, {"06 16:30:00", 1}, {"06 17:30:00", 1, true}});
    EXPECT_EQ(in.instances(), QStringList{"06 Day 07:50:00 16:30:00"});
    EXPECT_EQ(in.rows(), (QStringList{"06 07:10:00 0 - drop", "06 07:50:00 0 Day ok manual",
                                      "06 16:30:00 1 Day ok", "06 17:30:00 1 - drop manual"}));
}

TEST(AutoAssignment, OutsidePunchesAreStatusThreePairs)
{
    Auto s({day()});
    s.punches({{"06 20:00:00", 0}, {"06 20:30:00", 0}, {"06 20:35:00", 3}});
    EXPECT_EQ(s.rows(),
              (QStringList{"06 20:00:00 3 - as Outside", "06 20:30:00 3 - as Outside", "06 20:35:00 3 - drop"}));
    EXPECT_TRUE(s.person->MemTab.empty());
}

TEST(AutoAssignment, DaysWithoutPunchesHaveNoInstanceAndSoNoAbsence)
{
    AssignmentScenario s;
    s.allowed({day()});
    s.start(2, "2024-05-06", "2024-05-08");
    EXPECT_EQ(s.person->MemTabTemp.size(), 3u);
    s.punches({{"07 07:55:00", 0}, {"07 17:05:00", 1}});
    EXPECT_EQ(s.allInstances(), QStringList{"07 Day 07:55:00 17:05:00"});

    // A check-in alone completes nothing: still no instance.
    AssignmentScenario half;
    half.allowed({day()});
    half.start(2, "2024-05-06", "2024-05-08");
    half.punches({{"06 07:55:00", 0}});
    EXPECT_TRUE(half.person->MemTab.empty());
}

TEST(AutoAssignment, OnePunchEndsOneCandidateAndBeginsAnother)
{
    Auto s({period(1, "AM", "08:00-12:00", "07:00-09:00", "11:30-13:30", 0.5, 240),
            period(2, "PM", "13:00-17:00", "12:00-13:30", "16:30-18:00", 0.5, 240)});
    s.punches({{"06 07:55:00", 0}, {"06 12:50:00", 1}});
    // 12:50 completes AM and checks PM in; the weighing deletes PM, which is not complete.
    EXPECT_EQ(s.instances(), QStringList{"06 AM 07:55:00 12:50:00"});
    EXPECT_EQ(s.candidates(), QStringList{"06 AM 07:55:00 12:50:00"});
    // PM is gone, so 17:05 lies outside every candidate.
    s.punches({{"06 17:05:00", 1}});
    EXPECT_EQ(s.instances(), QStringList{"06 AM 07:55:00 12:50:00"});
    EXPECT_EQ(s.rows().last(), QStringLiteral("06 17:05:00 3 - drop"));
}

TEST(AutoAssignment, NightCandidates)
{
    AssignmentScenario s;
    s.allowed({period(2, "Night", "22:00-06:00", "21:00-23:00", "05:00-07:00")});
    s.start(2, "2024-05-06", "2024-05-07");
    s.punches({{"06 21:50:00", 0}, {"07 06:05:00", 1}, {"07 21:58:00", 0}, {"08 06:20:00", 1}});
    EXPECT_EQ(s.instances(), (QStringList{"06 Night 21:50:00 06:05:00", "07 Night 21:58:00 06:20:00"}));
    EXPECT_EQ(s.rows(), (QStringList{"06 21:50:00 0 Night ok", "07 06:05:00 1 Night ok", "07 21:58:00 0 Night ok",
                                     "08 06:20:00 1 Night ok"}));
}
