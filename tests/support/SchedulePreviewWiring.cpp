/*
 * Installs attendance::PreviewSchedule as the personnel schedule preview on construction and sets
 * it back to null on destruction.
 */
#include "support/SchedulePreviewWiring.h"

#include "attendance/engine/SchedulePreviewRows.h"

namespace testsupport {

EngineSchedulePreview::EngineSchedulePreview()
{
    personnel::setSchedulePreview(attendance::PreviewSchedule);
}

EngineSchedulePreview::~EngineSchedulePreview()
{
    personnel::setSchedulePreview(nullptr);
}

} // namespace testsupport
