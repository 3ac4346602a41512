#pragma once

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/EngineData.h"
#include "personnel/params/AttParams.h"

#include <QString>
#include <array>

// Turning raw durations into the units of statistic items, leave classes and work codes, and
// bringing them to a multiple of the item's step. Arithmetic in extended precision; nearest-integer
// rounding halves to even, except rounding mode 2, which lifts an exact half up.
namespace attendance {

using Real = long double;

// Kinds of an input value.
enum ValueKind { KindMinutes = 0, KindDaySpan = 1, KindWorkDays = 2 };

// Round to the nearest integer, halves to the even neighbour.
Real roundHalfEvenL(Real v);
// R(v x 10000) / 10000.
Real FourDecimalRounding(Real v);
// v to a multiple of step: mode 0 down, 1 up, 2 nearest (+0.00001); any other mode gives 0.
// A step of 0 or less leaves v unrounded (there is no multiple to round to).
Real StepRounding(Real v, Real step, int mode);

using ItemRules = std::array<personnel::TRULE, personnel::kStatItemCount>;

// An amount of `kind` into the unit of item `item` (0..8), rounded by the item's rule unless the
// item rounds its total (Isaddup; the Leave item is rounded per amount all the same).
Real ConvertByRule(const ItemRules &rules, int workdayLong, int kind, int item, Real v);
// Minutes into a work code's unit and step (the work-day argument is not used).
Real RoundByUnits(int workdayLong, int units, int mode, Real step, Real workdays, Real minutes);
// Minutes (kind 0) or work days (kind 2) into a leave class's unit and step; other kinds give 0.
Real ConvertByLeaveClass(int workdayLong, const LeaveClassRow &leaveClass, int kind, Real v);

// A span as "HH:mm:ss" whose hours go beyond 24: 1.5 days gives "36:00:00".
QString SpanToText(Seconds span);

// Seconds as a day span, for conversions of kind 1.
inline Real daySpan(Seconds s) { return Real(s) / Real(kSecondsPerDay); }

} // namespace attendance
