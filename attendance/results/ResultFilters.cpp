/*
 * Turns the side-panel check boxes into row predicates. When every row would pass, the filter is
 * nullopt, so the caller can leave the table unfiltered. keepOneChecked repairs the boxes after a
 * click so that neither box group ends up fully cleared.
 */
#include "attendance/results/ResultFilters.h"

namespace attendance {

std::optional<RecordPredicate> recordFilter(const RecordFilterBoxes &b, const QString &normalText)
{
    const bool allStatuses = b.checkIn && b.checkOut && b.otherStatus;
    const bool bothErrors = b.normal && b.abnormal;
    if (allStatuses && bothErrors)
        return std::nullopt;
    // The boxes and the normal text are copied into the lambda, so a changed box needs a newly
    // built filter.
    return [b, allStatuses, bothErrors, normalText](const TMemRecordRow &r) {
        // A Utype below 0 passes only when all three status boxes are checked.
        const bool status = allStatuses || (b.checkIn && r.Utype == 0) || (b.checkOut && r.Utype == 1)
                            || (b.otherStatus && r.Utype > 1);
        if (!status)
            return false;
        if (bothErrors)
            return true;
        const bool normal = r.Errorshow == normalText;
        // Neither box checked never lasts (keepOneChecked); it reads as "abnormal", like one box.
        return b.normal ? normal : !normal;
    };
}

std::optional<SchedulePredicate> scheduleFilter(const ScheduleFilterBoxes &boxes)
{
    // The filter is nullopt only when all eight boxes are set; one cleared box already builds a
    // predicate.
    bool all = true;
    for (bool b : boxes)
        all = all && b;
    if (all)
        return std::nullopt;
    return [boxes](const TMemUClassRow &r) {
        // This order must match ScheduleFilterBoxes. A row passes when any checked box's condition
        // holds; with only "late" checked, only rows with a non-empty TLate pass.
        const std::array<bool, 8> holds{r.AbnorFlag == 0, !r.TLate.isEmpty(), !r.TEarly.isEmpty(), !r.TAdd.isEmpty(),
                                        r.IsNowork,       !r.Memo.isEmpty(),  r.IsNoIn,           r.IsNoOut};
        for (std::size_t i = 0; i < holds.size(); ++i)
            if (boxes[i] && holds[i])
                return true;
        return false;
    };
}

RecordFilterBoxes keepOneChecked(RecordFilterBoxes b, RecordBox clicked)
{
    // This is tested on the boxes as they are after the click, so it is true only when the click
    // cleared the last status box.
    const bool noStatus = !b.checkIn && !b.checkOut && !b.otherStatus;
    switch (clicked) {
    case RecordBox::CheckIn:
    case RecordBox::CheckOut:
        if (noStatus)
            b.otherStatus = true;
        break;
    case RecordBox::OtherStatus:
        if (noStatus)
            b.checkIn = b.checkOut = true;
        break;
    case RecordBox::Normal:
        if (!b.normal && !b.abnormal)
            b.abnormal = true;
        break;
    case RecordBox::Abnormal:
        if (!b.normal && !b.abnormal)
            b.normal = true;
        break;
    }
    return b;
}

} // namespace attendance
