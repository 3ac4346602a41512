/*
 * Implements the conversions declared in the header. ConvertByRule, RoundByUnits and
 * ConvertByLeaveClass pick the unit arithmetic from an item rule, a work code or a leave class,
 * then hand the value to StepRounding. Unit 0 keeps minutes, unit 1 divides minutes by 60, and
 * unit 2 divides by the work-day length in minutes.
 */
#include "attendance/engine/UnitConversion.h"

#include <cmath>

namespace attendance {

Real roundHalfEvenL(Real v)
{
    // The default floating-point environment rounds to nearest, ties to even.
    return std::nearbyint(v);
}

Real FourDecimalRounding(Real v)
{
    // Example: 0.123456 becomes 1234.56, which rounds to 1235 and gives 0.1235; a tie such as 0.5
    // goes to the even 0.
    return roundHalfEvenL(v * 10000) / 10000;
}

Real StepRounding(Real v, Real step, int mode)
{
    // The mode is checked before the step, so an unknown mode gives 0 even when the step is 0.
    if (mode < 0 || mode > 2)
        return 0;
    if (!(step > 0))
        return v;
    const Real q = v / step;
    const Real whole = std::trunc(q);
    // Example: v = 37.5 and step 15 give q = 2.5. Mode 0 gives 30 and mode 1 gives 45. Mode 2 also
    // gives 45, because the added 0.00001 lifts the tie past 2.5, where plain half-to-even would
    // give 30.
    switch (mode) {
    case 0:
        return whole * step;
    case 1:
        return (q != whole ? whole + 1 : whole) * step;
    default:
        return roundHalfEvenL(q + Real(0.00001)) * step;
    }
}

Real ConvertByRule(const ItemRules &rules, int workdayLong, int kind, int item, Real v)
{
    // An item outside 0..kStatItemCount-1 gives 0 before the rules array is indexed.
    if (item < 0 || item >= personnel::kStatItemCount)
        return 0;
    const personnel::TRULE &rule = rules[std::size_t(item)];
    const Real w = workdayLong;
    if (rule.Units < 0 || rule.Units > 2 || kind < 0 || kind > 2)
        return 0;
    if (rule.Isaddup && item != personnel::ItemLeave) {
        // The total is rounded once at the end.
        switch (kind) {
        case KindMinutes:
            return rule.Units == 0 ? v : rule.Units == 1 ? v / 60 : v / w;
        case KindDaySpan:
            return rule.Units == 0 ? v * 1440 : rule.Units == 1 ? v * 24 : v * 1440 / w;
        default:
            return rule.Units == 0 ? v * w : rule.Units == 1 ? v * w / 60 : v;
        }
    }
    Real converted = 0;
    switch (kind) {
    case KindMinutes:
        converted = rule.Units == 0 ? v : rule.Units == 1 ? v / 60 : v / w;
        break;
    case KindDaySpan:
        // Rounded to four decimals before any division, so 1/48 day is exactly half an hour.
        converted = rule.Units == 0   ? FourDecimalRounding(v * 1440)
                    : rule.Units == 1 ? FourDecimalRounding(v * 24)
                                      : FourDecimalRounding(v * 1440) / w;
        break;
    default:
        // Example: 1.5 work days with a 480-minute day and unit 1 gives 1.5 x 480 = 720 minutes,
        // which stays 720 at four decimals and becomes 12 after dividing by 60, before the rule's
        // step.
        converted = rule.Units == 0   ? FourDecimalRounding(v * w)
                    : rule.Units == 1 ? FourDecimalRounding(v * w) / 60
                                      : FourDecimalRounding(v);
        break;
    }
    return StepRounding(converted, rule.MinUnit, rule.SRControl);
}

Real RoundByUnits(int workdayLong, int units, int mode, Real step, Real /*workdays*/, Real minutes)
{
    Real v = 0;
    switch (units) {
    case 0:
        v = minutes;
        break;
    case 1:
        // Example: 100 minutes in unit 1 gives 1.6667; with step 0.5 and mode 1 the quotient
        // 3.3334 goes up to 4, so the result is 2.
        v = FourDecimalRounding(minutes / 60);
        break;
    case 2:
        v = FourDecimalRounding(minutes / Real(workdayLong));
        break;
    default:
        return 0;
    }
    return StepRounding(v, step, mode);
}

Real ConvertByLeaveClass(int workdayLong, const LeaveClassRow &c, int kind, Real v)
{
    const Real w = workdayLong;
    Real converted = 0;
    // A day span (kind 1), an unknown kind or an unknown class unit gives 0.
    if (kind == KindMinutes) {
        switch (c.Units) {
        case 0: converted = v; break;
        case 1: converted = v / 60; break;
        case 2: converted = v / w; break;
        default: return 0;
        }
    } else if (kind == KindWorkDays) {
        switch (c.Units) {
        case 0: converted = FourDecimalRounding(v * w); break;
        case 1: converted = FourDecimalRounding(v * w) / 60; break;
        case 2: converted = FourDecimalRounding(v); break;
        default: return 0;
        }
    } else {
        return 0;
    }
    return StepRounding(converted, Real(c.MinUnit), c.SRControl);
}

QString SpanToText(Seconds span)
{
    // The sign is dropped, so a negative span gives the same text as its size.
    const Seconds size = span < 0 ? -span : span;
    const Seconds wholeDays = size / kSecondsPerDay;
    QString clock = clockText(size);
    if (wholeDays == 0)
        return clock;
    // The first two characters of the clock text are taken as hours, and 24 is added per whole
    // day: "12:00:00" with one whole day gives 36 followed by ":00:00".
    return QString::number(clock.left(2).toLongLong() + 24 * wholeDays) + clock.mid(2);
}

} // namespace attendance
