#pragma once

#include "personnel/schedule/Shifts.h"

#include <optional>

namespace personnel {

// What the shift editor shows: the row's fields and the days of its cycle.
struct ShiftEditor {
    ShiftRow shift;
    ShiftDays days;
    bool operator==(const ShiftEditor &) const = default;
};

// What Modify stores: days std::nullopt leaves the stored days alone.
struct ShiftChange {
    ShiftRow shift;
    std::optional<ShiftDays> days;
};

// Each field of the stored shift unless the operator changed what the editor showed for it (a
// unit the list lacks or a cycle beyond the spin box shows otherwise), and the days only when the
// grid changed, so that Modify on an untouched shift stores it unchanged. stored: the row as
// stored now; shown: the editor read back right after loading; edited: the editor at Modify.
ShiftChange KeepUntouchedShiftFields(const ShiftRow &stored, const ShiftEditor &shown, const ShiftEditor &edited);

} // namespace personnel
