#pragma once

#include <functional>
#include <vector>

namespace core {
class JobProgressWindow;
class MainFrame;
}
namespace personnel {
class MainDeptTrees;
}

namespace attendance {

class CalcTables;
class GridLayouts;

// The record, schedule and leave analysis pages of the statistics tab (codes 0-2): their grids with
// filters and colours, the manual treatment of punches, making a shift normal, the person list of
// the statistics bar (refilled with each department choice), and saving the results (S_SaveResult)
// as a job on `jobs`. The grids show `tables`, which a reload fills. The statistics bar's department
// combo shows the statistics tree of `deptTrees` (none: nobody chosen); the grids and their column
// buttons go to `gridLayouts` (none: no stored columns).
void InstallResultPages(core::MainFrame &window, core::JobProgressWindow &jobs, CalcTables &tables,
                        personnel::MainDeptTrees *deptTrees = nullptr, GridLayouts *gridLayouts = nullptr);

// The enabled state of the commands and buttons that need results, as they were before a run or
// reload turned them off.
class ResultCommandStates {
public:
    // Gives them back: the run or reload ended without new results, the page keeps the old ones.
    void restore() const;

private:
    friend ResultCommandStates prepareResultCommands(core::MainFrame &, bool);
    std::vector<std::function<void()>> m_restore;
};

// Before a statistics run or a reload: the commands and side-panel buttons that need results off,
// the three monthly reports on only when the range fills the month datasets.
ResultCommandStates prepareResultCommands(core::MainFrame &window, bool monthDatasets);
// After one: those enabled again, the review filters applied to the new rows, colours looked up anew.
void finishCommands(core::MainFrame &window);
// The three monthly reports (R_DayReport, R_DayReport2, R_HourReport), which need the month datasets.
void setMonthlyReportsEnabled(core::MainFrame &window, bool enabled);

} // namespace attendance
