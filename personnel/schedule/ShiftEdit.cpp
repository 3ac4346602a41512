/*
 * Builds what Modify stores: it starts from the edited values and puts back the stored value
 * wherever the editor's reading did not change.
 */
#include "personnel/schedule/ShiftEdit.h"

namespace personnel {

ShiftChange KeepUntouchedShiftFields(const ShiftRow &stored, const ShiftEditor &shown, const ShiftEditor &edited)
{
    ShiftChange change{edited.shift, edited.days};
    // Compares edited with shown for one member through a pointer to member, and copies in the
    // stored value when the two match.
    const auto keep = [&](auto ShiftRow::*field) {
        if (edited.shift.*field == shown.shift.*field)
            change.shift.*field = stored.*field;
    };
    keep(&ShiftRow::Schname);
    keep(&ShiftRow::Cycles);
    keep(&ShiftRow::Units);
    keep(&ShiftRow::IsDefault);
    if (edited.days == shown.days)
        change.days.reset();
    return change;
}

} // namespace personnel
