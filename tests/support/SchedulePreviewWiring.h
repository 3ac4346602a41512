#pragma once

namespace testsupport {

// The staff-schedule view's source set to the attendance engine's preview, as app/main.cpp does;
// the destructor takes it away again.
class EngineSchedulePreview {
public:
    EngineSchedulePreview();
    ~EngineSchedulePreview();
    EngineSchedulePreview(const EngineSchedulePreview &) = delete;
    EngineSchedulePreview &operator=(const EngineSchedulePreview &) = delete;
};

} // namespace testsupport
