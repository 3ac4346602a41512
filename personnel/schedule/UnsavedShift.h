#pragma once

#include "personnel/schedule/Shifts.h"

#include <optional>

namespace personnel {

// What a shift editor shows that the database does not hold.
enum class UnsavedShift {
    None,     // the editor shows the stored shift, or no periods of an unsaved one
    Changes,  // the selected shift differs from its stored form
    NotAdded, // periods on the days of a named shift that was never added
    NoName,   // periods or changes, but no name to store them under
};

struct StoredShift {
    ShiftRow shift;
    ShiftDays days;
};

// `stored`: the shift selected in the list with its days, nullopt when none is selected. A day's
// periods count whatever their column; the name is compared trimmed.
UnsavedShift FindUnsavedShift(const std::optional<StoredShift> &stored, const ShiftRow &shown,
                              const ShiftDays &shownDays);

} // namespace personnel
