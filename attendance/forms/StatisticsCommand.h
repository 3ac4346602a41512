#pragma once

#include "attendance/engine/StatisticsRun.h"

#include <functional>

namespace core {
class TFrmMain;
}

namespace attendance {

// Where the statistics command reads what the main window's department picker says.
struct StatisticsCommandSources {
    std::function<DeptSelection()> deptSelection; // unset: the operator's own departments
    std::function<EngineStages *()> stages;       // unset: the engine's built-in stages
};

// Puts the statistics result grid on its analysis page and installs the statistics command
// (`S_Check`) on the main window's ribbon.
void installStatisticsCommand(core::TFrmMain &window, StatisticsCommandSources sources = {});

} // namespace attendance
