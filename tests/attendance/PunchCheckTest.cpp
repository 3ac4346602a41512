// The run's check of a person's punch sequence: duplicates within 60 seconds and breaks in a shift.

#include "attendance/engine/PunchCheck.h"
#include "EngineTestData.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace attendance;
using enginetest::at;

namespace {

// A punch on 2024-05-06: clock time, recorded status and any treatment already planned.
struct Punch {
    const char *time;
    int gtype;
    const char *disposeplan = "";
};

struct Checked {
    std::vector<EvalRow> rows;
    std::vector<ShiftInstance> shifts;
};

// Verdict texts the check writes into Errorshow and Disposeplan.
RunTexts texts()
{
    RunTexts t;
    t.recordNormal = QStringLiteral("normal");
    t.recordInvalid = QStringLiteral("invalid");
    t.recordWrongStatus = QStringLiteral("wrong");
    t.disposeRecord = QStringLiteral("drop");
    return t;
}

// Each status is named by its number, with 0-2 renamed, so a converted status shows up by name in
// Disposeplan.
std::array<terminals::TStatusEntry, terminals::kStatusCount> statuses()
{
    std::array<terminals::TStatusEntry, terminals::kStatusCount> s;
    for (int n = 0; n < terminals::kStatusCount; ++n)
        s[std::size_t(n)] = {QString::number(n), QString::number(n), QString::number(n)};
    s[0].StatusText = QStringLiteral("In");
    s[1].StatusText = QStringLiteral("Out");
    s[2].StatusText = QStringLiteral("Break");
    return s;
}

// One shift 08:00-17:00 on 2024-05-06, check-in from 07:00.
Checked check(std::initializer_list<Punch> punches)
{
    Checked c;
    ShiftInstance s;
    s.UDate = enginetest::day("2024-05-06");
    s.OnTime = at("2024-05-06 08:00");
    s.OffTime = at("2024-05-06 17:00");
    s.SOntime = at("2024-05-06 07:00");
    c.shifts.push_back(s);
    // Lsh numbers the rows from 1 in the order given.
    qint64 lsh = 0;
    for (const Punch &p : punches) {
        EvalRow r;
        r.Lsh = ++lsh;
        r.Checktime = at((QByteArray("2024-05-06 ") + p.time).constData());
        r.gtype = p.gtype;
        r.Disposeplan = QString::fromUtf8(p.disposeplan);
        c.rows.push_back(r);
    }
    // Marks the rows and adds break time to the shift in place.
    CheckPunchSequence(c.rows, c.shifts, statuses(), texts());
    return c;
}

QStringList verdicts(const Checked &c)
{
    QStringList out;
    for (const EvalRow &r : c.rows)
        out << (r.Errorshow.isEmpty() ? QStringLiteral("-") : r.Errorshow) + QLatin1Char('/') + r.Disposeplan;
    return out;
}

} // namespace

TEST(PunchCheck, PunchesWithinSixtySecondsOfTheLastAcceptedAreInvalid)
{
    // The limit is inclusive: exactly 60 s is invalid, 61 s is not.
    EXPECT_EQ(verdicts(check({{"08:00:00", 0}, {"08:01:00", 0}})), (QStringList{"-/", "invalid/drop"}));
    EXPECT_EQ(verdicts(check({{"08:00:00", 0}, {"08:01:01", 0}})), (QStringList{"-/", "-/"}));
    // The third counts from the last accepted punch (70 s), not from the invalid one.
    EXPECT_EQ(verdicts(check({{"08:00:00", 0}, {"08:00:30", 0}, {"08:01:10", 0}})),
              (QStringList{"-/", "invalid/drop", "-/"}));
}

TEST(PunchCheck, BreakPairsAddToTheShiftsBreakTime)
{
    const Checked c = check({{"07:58:00", 0}, {"12:00:00", 2}, {"13:00:00", 2}, {"17:05:00", 1}});
    EXPECT_EQ(verdicts(c), (QStringList{"-/", "normal/", "normal/", "-/"}));
    // One break pair, 12:00-13:00, adds an hour.
    EXPECT_EQ(clockDurationText(c.shifts[0].gbreaktime), QStringLiteral("01:00:00"));

    const Checked two = check({{"07:58:00", 0}, {"10:00:00", 4}, {"10:15:00", 4}, {"12:00:00", 2}, {"12:30:00", 2}});
    // Pairs of different break statuses each count: 15 + 30 = 45 minutes.
    EXPECT_EQ(clockDurationText(two.shifts[0].gbreaktime), QStringLiteral("00:45:00"));
}

TEST(PunchCheck, AnOpenBreakBeforeTheCheckOutIsInvalid)
{
    EXPECT_EQ(verdicts(check({{"07:58:00", 0}, {"12:00:00", 2}, {"17:05:00", 1}})),
              (QStringList{"-/", "invalid/drop", "-/"}));
    // A break of the other kind closes nothing: the open one is invalid.
    EXPECT_EQ(verdicts(check({{"07:58:00", 0}, {"12:00:00", 2}, {"12:30:00", 4}})),
              (QStringList{"-/", "invalid/drop", "normal/"}));
}

TEST(PunchCheck, InOrOutsidePunchesInsideAShiftAreBreaksOfTheWrongStatus)
{
    const Checked c = check({{"07:58:00", 0}, {"12:00:00", 3}, {"13:00:00", 2}});
    // The status-3 punch inside the shift is marked wrong and planned as the break status, then
    // pairs with 13:00 for an hour.
    EXPECT_EQ(verdicts(c), (QStringList{"-/", "wrong/Break", "normal/"}));
    EXPECT_EQ(clockDurationText(c.shifts[0].gbreaktime), QStringLiteral("01:00:00"));
    // A punch treated as a check-in opens the shift like a recorded one.
    EXPECT_EQ(verdicts(check({{"07:58:00", 3, "In"}, {"12:00:00", 2}})), (QStringList{"-/In", "normal/"}));
}

TEST(PunchCheck, BreaksOutsideAnyInstanceAreNotRecorded)
{
    const Checked c = check({{"18:00:00", 0}, {"19:00:00", 2}, {"20:00:00", 2}});
    EXPECT_EQ(verdicts(c), (QStringList{"-/", "normal/", "normal/"}));
    // After 17:00 no instance encloses the breaks, so the shift's break time stays empty.
    EXPECT_FALSE(c.shifts[0].gbreaktime);
}
