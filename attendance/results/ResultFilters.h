#pragma once

#include "attendance/engine/MemoryTables.h"

#include <array>
#include <functional>
#include <optional>

// The review filters of the analysis pages as predicates over the result rows, built afresh from
// the side panels' check boxes each time.
namespace attendance {

// The record-analysis boxes: check-in, check-out, other statuses; normal, abnormal.
struct RecordFilterBoxes {
    bool checkIn = true, checkOut = true, otherStatus = true;
    bool normal = true, abnormal = true;
};

using RecordPredicate = std::function<bool(const TMemRecordRow &)>;
using SchedulePredicate = std::function<bool(const TMemUClassRow &)>;

// The filter of MemRecord2: none when every row passes (the table unfiltered). `normalText` is the
// normal-record error text of the current language.
std::optional<RecordPredicate> recordFilter(const RecordFilterBoxes &boxes, const QString &normalText);

// The schedule-analysis boxes in their order: normal, late, early, overtime, absent, leave,
// no check-in, no check-out.
using ScheduleFilterBoxes = std::array<bool, 8>;

// The filter of MemUClass: none when all boxes are checked; with none checked no row passes.
std::optional<SchedulePredicate> scheduleFilter(const ScheduleFilterBoxes &boxes);

// "Keep one checked" on the record page after a box was clicked: the status boxes never end all
// cleared (clearing check-in or check-out last checks "other", clearing "other" last checks the
// two), nor the error boxes (clearing one last checks the other).
enum class RecordBox { CheckIn, CheckOut, OtherStatus, Normal, Abnormal };
RecordFilterBoxes keepOneChecked(RecordFilterBoxes boxes, RecordBox clicked);

} // namespace attendance
