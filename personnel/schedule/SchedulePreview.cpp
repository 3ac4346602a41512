/*
 * Keeps one preview source in a function-local static, which setSchedulePreview replaces and
 * schedulePreview returns by reference.
 */
#include "personnel/schedule/SchedulePreview.h"

namespace personnel {

namespace {
SchedulePreviewSource &source()
{
    static SchedulePreviewSource s;
    return s;
}
} // namespace

void setSchedulePreview(SchedulePreviewSource s)
{
    source() = std::move(s);
}

const SchedulePreviewSource &schedulePreview()
{
    return source();
}

} // namespace personnel
