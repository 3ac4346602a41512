/*
 * Decides whether a shift editor holds anything the database lacks. It compares the shown shift's
 * fields and each day's period names with the stored shift, after normalising the names on both
 * sides.
 */
#include "personnel/schedule/UnsavedShift.h"

#include <algorithm>

namespace personnel {

namespace {

// Each day's period names, sorted, over `count` days (missing days empty).
std::vector<QStringList> namesByDay(const ShiftDays &days, size_t count)
{
    // Trimming drops blank names and sorting makes the order of names irrelevant. Days beyond the
    // input stay as empty lists, so both sides compare at the same length.
    std::vector<QStringList> out(count);
    for (size_t d = 0; d < std::min(count, days.size()); ++d) {
        for (const QString &name : days[d])
            if (!name.trimmed().isEmpty())
                out[d] << name.trimmed();
        out[d].sort();
    }
    return out;
}

} // namespace

UnsavedShift FindUnsavedShift(const std::optional<StoredShift> &stored, const ShiftRow &shown,
                              const ShiftDays &shownDays)
{
    const bool named = !shown.Schname.trimmed().isEmpty();
    if (!stored)
        return !HasAnyPeriod(shownDays) ? UnsavedShift::None : named ? UnsavedShift::NotAdded : UnsavedShift::NoName;
    const ShiftRow &s = stored->shift;
    // Padding both sides to the longer day count lets a trailing day with no names compare equal
    // to a day that is missing.
    const size_t count = std::max(shownDays.size(), stored->days.size());
    const bool same = s.Schname == shown.Schname.trimmed() && s.Cycles == shown.Cycles && s.Units == shown.Units
        && s.IsDefault == shown.IsDefault && namesByDay(stored->days, count) == namesByDay(shownDays, count);
    return same ? UnsavedShift::None : named ? UnsavedShift::Changes : UnsavedShift::NoName;
}

} // namespace personnel
