#pragma once

#include "attendance/engine/StatisticsRun.h"

#include <functional>

class QComboBox;

namespace core {
class JobProgressWindow;
class MainFrame;
}
namespace personnel {
class DeptTreeModel;
class MainDeptTrees;
}

namespace attendance {

class CalcTables;
class GridLayouts;

// Where the statistics command reads what the main window's department picker says, and what it
// takes from the rest of the window.
struct StatisticsCommandSources {
    std::function<DeptSelection()> deptSelection = {}; // unset: the statistics bar's department combo
    // Unset: the engine's built-in stages. The stages are used on the job's worker thread.
    std::function<EngineStages *()> stages = {};
    personnel::MainDeptTrees *deptTrees = nullptr; // the trees of the department combo; unset: nobody chosen
    GridLayouts *gridLayouts = nullptr;            // takes the result grid; unset: no stored columns
};

// What a department combo showing `tree` has chosen.
DeptSelection comboDeptSelection(const personnel::DeptTreeModel &tree, const QComboBox *combo);
// What the statistics bar's department combo (`E_Dept2`), showing the statistics tree of `trees`,
// has chosen; nothing without trees.
DeptSelection statisticsDeptSelection(personnel::MainDeptTrees *trees, const core::MainFrame &window);

// Puts the statistics result grid on its analysis page and installs the statistics command
// (`S_Check`) on the main window's ribbon. The run goes to `jobs` as a job on its worker; the
// window stays usable (its ribbon disabled) and `tables` get the results when the run ends.
void InstallStatisticsCommand(core::MainFrame &window, core::JobProgressWindow &jobs, CalcTables &tables,
                              const StatisticsCommandSources &sources = {});

// Shows the statistics result grid's columns for the results now in MemStat: every column but the
// row number and the text id, captioned in the current language.
void showStatisticsColumns(core::MainFrame &window);

} // namespace attendance
