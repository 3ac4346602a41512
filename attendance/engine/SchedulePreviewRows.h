#pragma once

#include "personnel/schedule/SchedulePreview.h"

namespace attendance {

// The staff-schedule view's source: BuildSchedulePreview over the connection, its MemClass rows
// handed back. Throws std::runtime_error (EngineError) when the database fails.
std::vector<personnel::PreviewPeriod> PreviewSchedule(QSqlDatabase db, const personnel::PreviewRequest &request);

} // namespace attendance
