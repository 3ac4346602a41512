// The rounding family: step rounding in every mode, conversions of every kind into every unit,
// work codes, leave classes, long spans, day kinds and overtime levels.

#include "attendance/engine/DayKinds.h"
#include "attendance/engine/OvertimeLevels.h"
#include "attendance/engine/UnitConversion.h"
#include "EngineTestData.h"

#include <gtest/gtest.h>

using namespace attendance;
using enginetest::day;

namespace {

// Tolerance for comparing long double results after conversion to double. It absorbs binary error
// in values like 0.3 or 1.6667 and still catches a result that is off by a whole step.
constexpr double kEps = 1e-9;

// Sets the five rule fields these tests vary and leaves the rest default-constructed. With addup
// and times false, each amount is rounded on its own.
personnel::TRULE rule(int units, long double step, int mode, bool addup = false, bool times = false)
{
    personnel::TRULE r;
    r.Units = units;
    r.MinUnit = step;
    r.SRControl = mode;
    r.Isaddup = addup;
    r.Istimes = times;
    return r;
}

} // namespace

TEST(UnitConversionTest, NearestIntegerRoundsHalvesToEven)
{
    EXPECT_EQ(double(roundHalfEvenL(2.5L)), 2.0);
    EXPECT_EQ(double(roundHalfEvenL(3.5L)), 4.0);
    EXPECT_EQ(double(roundHalfEvenL(-2.5L)), -2.0);
    EXPECT_NEAR(double(FourDecimalRounding(1.23456L)), 1.2346, kEps);
    EXPECT_NEAR(double(FourDecimalRounding(1.0L / 48 * 24)), 0.5, kEps);
}

// Judging by the cases, mode 0 truncates toward zero, mode 1 rounds up and mode 2 rounds to
// nearest with halves up. Any other mode yields 0, and a step of zero or below returns the amount
// untouched. For example, 1.25 in steps of 0.5 is 2.5 steps, which goes up to 3 steps, giving 1.5,
// while 2.0001 rounded up by 1 gives 3.
TEST(UnitConversionTest, StepRoundingByMode)
{
    struct Case {
        long double value, step;
        int mode;
        double expected;
    } cases[] = {
        {0.75L, 0.5L, 2, 1.0},   // 1.5 steps lifted to 1.50001: two steps
        {0.7L, 0.5L, 2, 0.5},
        {1.25L, 0.5L, 2, 1.5},   // an exact half goes up in mode 2
        {2.5L, 1, 2, 3.0},
        {2.0L, 1, 1, 2.0},
        {2.0001L, 1, 1, 3.0},
        {2.9999L, 1, 0, 2.0},
        {-1.5L, 1, 0, -1.0},     // down means toward zero
        {7.3L, 0.5L, 3, 0.0},    // an unknown mode gives 0
        {7.3L, 0, 2, 7.3},       // no step: the amount stays as it is
        {7.3L, -1, 1, 7.3},
    };
    // Each failure prints the value, step and mode, so the failing row can be found in the table.
    for (const Case &c : cases)
        EXPECT_NEAR(double(StepRounding(c.value, c.step, c.mode)), c.expected, kEps)
            << double(c.value) << " step " << double(c.step) << " mode " << c.mode;
}

// The 480 is the work-day length in minutes: half a work day comes out as 240 minutes. Traces: 45
// minutes is 0.75 h, which is 1.5 half-hour steps, rounded to 2 steps, giving 1.0. 300 minutes is
// 0.625 day, rounded up in halves to 1.0. 0.3 day is 144 minutes or 2.4 h, cut to 2.0. A quarter
// day is 2.5 tenths, which goes up to 0.3. An unknown kind or unit gives 0.
TEST(UnitConversionTest, ConvertByRuleIntoEveryUnit)
{
    struct Case {
        const char *what;
        int kind, units;
        long double step;
        int mode;
        long double value;
        double expected;
    } cases[] = {
        {"minutes into minutes, down", KindMinutes, 0, 1, 0, 90.7L, 90.0},
        {"minutes into hours, nearest", KindMinutes, 1, 0.5L, 2, 45, 1.0},
        {"minutes into work days, up", KindMinutes, 2, 0.5L, 1, 300, 1.0},
        {"half an hour as a day span, hours down", KindDaySpan, 1, 0.5L, 0, daySpan(1800), 0.5},
        {"61 seconds in minutes, up", KindDaySpan, 0, 1, 1, daySpan(61), 2.0},
        {"four hours in work days", KindDaySpan, 2, 0.25L, 2, daySpan(Seconds{4} * 3600), 0.5},
        {"half a work day in minutes", KindWorkDays, 0, 1, 2, 0.5L, 240.0},
        {"0.3 work days in hours, down", KindWorkDays, 1, 0.5L, 0, 0.3L, 2.0},
        {"a quarter day in tenths, half up", KindWorkDays, 2, 0.1L, 2, 0.25L, 0.3},
        {"no step leaves the hours", KindMinutes, 1, 0, 2, 45, 0.75},
        {"an unknown kind", 3, 1, 0.5L, 2, 45, 0.0},
        {"an unknown unit", KindMinutes, 3, 0.5L, 2, 45, 0.0},
    };
    for (const Case &c : cases) {
        // A fresh rule set per case, with only the late item carrying the case's rule, so no case
        // leaks into the next.
        ItemRules rules;
        rules[personnel::ItemLate] = rule(c.units, c.step, c.mode);
        EXPECT_NEAR(double(ConvertByRule(rules, 480, c.kind, personnel::ItemLate, c.value)), c.expected, kEps) << c.what;
    }
}

// With Isaddup set, the amount is only converted: 45 minutes stays 0.75 h and 0.25 day stays 2 h.
// The leave item still rounds, so its 0.75 goes up to 1.0.
TEST(UnitConversionTest, ItemsRoundingTheirTotalAreNotRoundedPerAmountExceptLeave)
{
    ItemRules rules;
    for (personnel::TRULE &r : rules)
        r = rule(1, 0.5L, 2, true);
    EXPECT_NEAR(double(ConvertByRule(rules, 480, KindMinutes, personnel::ItemLate, 45)), 0.75, kEps);
    EXPECT_NEAR(double(ConvertByRule(rules, 480, KindDaySpan, personnel::ItemOvertime, daySpan(1800))), 0.5, kEps);
    EXPECT_NEAR(double(ConvertByRule(rules, 480, KindWorkDays, personnel::ItemAbsent, 0.25L)), 2.0, kEps);
    EXPECT_NEAR(double(ConvertByRule(rules, 480, KindMinutes, personnel::ItemLeave, 45)), 1.0, kEps);
}

TEST(UnitConversionTest, WorkCodesAndLeaveClasses)
{
    // From the expected values, the second argument picks the unit and the third the rounding
    // mode. 100 minutes cut to steps of 15 gives 90. 100 minutes is 1.6667 h, cut to 1.5. 300
    // minutes is 0.625 day, rounded up to 1.0. Without a step the four-place hours remain, and
    // unit 3 gives 0.
    EXPECT_NEAR(double(RoundByUnits(480, 0, 0, 15, 1, 100)), 90.0, kEps);
    EXPECT_NEAR(double(RoundByUnits(480, 1, 2, 0.5L, 1, 100)), 1.5, kEps);  // 1.6667 h
    EXPECT_NEAR(double(RoundByUnits(480, 2, 1, 0.5L, 0, 300)), 1.0, kEps);  // 0.625 day
    EXPECT_NEAR(double(RoundByUnits(480, 1, 2, 0, 1, 100)), 1.6667, kEps);  // no step
    EXPECT_EQ(double(RoundByUnits(480, 3, 2, 1, 1, 100)), 0.0);

    LeaveClassRow c;
    c.Units = 1;
    c.MinUnit = 0.5;
    c.SRControl = 0;
    // The class converts into hours in half steps, rounding down: 100 minutes is 1.6667 h, giving
    // 1.5, and half a 480-minute day is 4 h. A day span is not accepted here and yields 0.
    EXPECT_NEAR(double(ConvertByLeaveClass(480, c, KindMinutes, 100)), 1.5, kEps);
    EXPECT_NEAR(double(ConvertByLeaveClass(480, c, KindWorkDays, 0.5L)), 4.0, kEps);
    EXPECT_EQ(double(ConvertByLeaveClass(480, c, KindDaySpan, 0.5L)), 0.0);
    c.Units = 2;
    c.MinUnit = 0;
    // In day units without a step, 120 minutes is exactly 0.25 of a 480-minute day.
    EXPECT_NEAR(double(ConvertByLeaveClass(480, c, KindMinutes, 120)), 0.25, kEps);
}

// Hours do not wrap at 24, so 30 h plus 61 s reads 30:01:01 rather than carrying into days.
TEST(UnitConversionTest, SpansKeepTheirWholeDaysAsHours)
{
    EXPECT_EQ(SpanToText(Seconds{6} * 3600), QStringLiteral("06:00:00"));
    EXPECT_EQ(SpanToText(Seconds{54} * 3600), QStringLiteral("54:00:00"));
    EXPECT_EQ(SpanToText(Seconds{24} * 3600), QStringLiteral("24:00:00"));
    EXPECT_EQ(SpanToText(Seconds{30} * 3600 + 61), QStringLiteral("30:01:01"));
    EXPECT_EQ(SpanToText(0), QStringLiteral("00:00:00"));
}

TEST(UnitConversionTest, DayKindsOfHolidaysAndRestDays)
{
    // A holiday starting May 1 with the count 3 runs through May 4. May 1, 3 and 4 are checked as
    // holidays, so the end day is included.
    const std::vector<HolidayRow> holidays{{day("2024-05-01"), 3}};
    EXPECT_EQ(GetDayKind(day("2024-04-30"), holidays, 96), WorkDay);
    for (const char *d : {"2024-05-01", "2024-05-03", "2024-05-04"}) // the end day counts too
        EXPECT_EQ(GetDayKind(day(d), holidays, 96), Holiday) << d;
    // With the weekly value 96 the Sunday is a rest day and the Monday a work day. With 1 the same
    // Monday becomes a rest day.
    EXPECT_EQ(GetDayKind(day("2024-05-05"), holidays, 96), RestDay); // a Sunday
    EXPECT_EQ(GetDayKind(day("2024-05-06"), holidays, 96), WorkDay);
    EXPECT_EQ(GetDayKind(day("2024-05-06"), holidays, 1), RestDay);   // Mondays off

    // Only the latest holiday beginning on or before the date is consulted.
    const std::vector<HolidayRow> overlapping{{day("2024-04-20"), 20}, {day("2024-05-01"), 0}};
    // On May 2 only the May 1 row, with a count of 0, is consulted, so the day is a work day. This
    // holds even though the April 20 row plus 20 days would reach May 10.
    EXPECT_EQ(GetDayKind(day("2024-05-01"), overlapping, 0), Holiday);
    EXPECT_EQ(GetDayKind(day("2024-05-02"), overlapping, 0), WorkDay);

    // Punches outside the schedule: the holiday's end only at its midnight.
    EXPECT_TRUE(isHolidayAt(enginetest::at("2024-05-04 00:00:00"), holidays));
    EXPECT_FALSE(isHolidayAt(enginetest::at("2024-05-04 00:00:01"), holidays));
    EXPECT_FALSE(isHolidayAt(enginetest::at("2024-04-30 23:59:59"), holidays));
    EXPECT_TRUE(isHolidayAt(enginetest::at("2024-05-01 00:00:00"), holidays));
}

// The three caps are cumulative hour thresholds. With caps 2, 4 and 0, 5 hours fill level one to
// 2, level two from 2 to 4, and nothing goes to level three. Raising the third cap to 8 puts the
// remaining hour there.
TEST(UnitConversionTest, OvertimeLevelsByCappedHours)
{
    personnel::TBasePar p;
    p.Workdaylong = 480;
    // Converts the levels to doubles so whole vectors can be compared exactly.
    auto split = [&](int units, long double hours, int kind) {
        const auto l = SplitOvertimeLevels(p, units, hours, kind);
        return std::vector<double>{double(l[0]), double(l[1]), double(l[2])};
    };
    p.gw_leave1 = 2, p.gw_leave2 = 4, p.gw_leave3 = 0;
    EXPECT_EQ(split(1, 5, 1), (std::vector<double>{2, 2, 0}));
    p.gw_leave3 = 8;
    EXPECT_EQ(split(1, 5, 1), (std::vector<double>{2, 2, 1}));
    EXPECT_EQ(split(1, -1, 1), (std::vector<double>{0, 0, 0}));
    // In unit 0 the same 2, 2 and 1 hours appear as minutes. In unit 2, 4 hours split 2 and 2,
    // each a quarter of a 480-minute day.
    EXPECT_EQ(split(0, 5, 1), (std::vector<double>{120, 120, 60}));
    EXPECT_EQ(split(2, 4, 1), (std::vector<double>{0.25, 0.25, 0}));

    // The upgrade's defaults: each day kind fills its own level up to 24 hours.
    p.gw_leave1 = 24, p.gw_leave2 = 0, p.gw_leave3 = 0;
    p.gr_leave1 = 0, p.gr_leave2 = 24, p.gr_leave3 = 0;
    p.gh_leave1 = 0, p.gh_leave2 = 0, p.gh_leave3 = 24;
    // Kind 1 reads the gw caps, kind 2 the gr caps and kind 3 the gh caps. A 30-hour holiday stops
    // at its 24-hour cap.
    EXPECT_EQ(split(1, 1.5L, 1), (std::vector<double>{1.5, 0, 0}));
    EXPECT_EQ(split(1, 1.5L, 2), (std::vector<double>{0, 1.5, 0}));
    EXPECT_EQ(split(1, 30, 3), (std::vector<double>{0, 0, 24}));

    // Converts an amount to hours by unit: 90 minutes is 1.5, hours pass through, and 0.25 day of
    // 480 minutes is 2 hours.
    EXPECT_NEAR(double(overtimeHours(0, 480, 90)), 1.5, kEps);
    EXPECT_NEAR(double(overtimeHours(1, 480, 1.5L)), 1.5, kEps);
    EXPECT_NEAR(double(overtimeHours(2, 480, 0.25L)), 2.0, kEps);
}
