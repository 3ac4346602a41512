/*
 * Converts overtime hours into three level shares and converts an amount in the Overtime item's
 * unit back to hours; both key on that unit (0 minutes, 2 work days, else hours).
 */
#include "attendance/engine/OvertimeLevels.h"

#include <algorithm>

namespace attendance {

std::array<Real, 3> SplitOvertimeLevels(const personnel::TBasePar &p, int overtimeUnits, Real x, int dayKind)
{
    std::array<double, 3> caps{};
    switch (dayKind) {
    case 1: caps = {p.gw_leave1, p.gw_leave2, p.gw_leave3}; break;
    case 2: caps = {p.gr_leave1, p.gr_leave2, p.gr_leave3}; break;
    case 3: caps = {p.gh_leave1, p.gh_leave2, p.gh_leave3}; break;
    default: break;
    }
    std::array<Real, 3> level{};
    Real below = 0; // hours given to the lower levels
    // Caps 2, 4, 0 with x = 5 give levels 2, 2 and 0: each level takes what its cap adds over the
    // lower levels, the zero cap leaves its level empty, and the hour above 4 goes nowhere. A
    // negative x gives all zeros.
    for (std::size_t i = 0; i < 3; ++i) {
        if (x >= 0 && caps[i] != 0)
            level[i] = std::min(x, Real(caps[i])) - below;
        below += level[i];
    }
    for (Real &l : level) {
        if (overtimeUnits == 0)
            l *= 60;
        else if (overtimeUnits == 2)
            l = l * 60 / Real(p.Workdaylong);
    }
    return level;
}

// 90 minutes (unit 0) give 1.5 hours. Half a work day (unit 2) with a Workdaylong of 480 gives 4
// hours.
Real overtimeHours(int overtimeUnits, int workdayLong, Real amount)
{
    if (overtimeUnits == 0)
        return amount / 60;
    if (overtimeUnits == 2)
        return amount * Real(workdayLong) / 60;
    return amount;
}

} // namespace attendance
