#pragma once

#include "core/forms/FileChooser.h"
#include "attendance/reports/GridPrint.h"

#include <functional>

class QTableView;
class QWidget;

namespace core {
class JobProgressWindow;
class MainFrame;
}

namespace attendance {

struct GridReportSeams {
    core::PathChooser chooseExportFile = {}; // unset: the save dialog
    // Shows the printout; unset: the preview window, modal.
    std::function<void(platform::report::PreparedReport report, QWidget *parent)> showPreview = {};
    // Where the printout is laid out: the long-work runner's progress window; unset: right away on
    // this thread.
    core::JobProgressWindow *jobs = nullptr;
};

// Binds the printout of the active analysis grid (`R_CurrentReport`, in the report menu `S_Report`)
// and its export to .xlsx (`S_ExportData`) on the main window. Both act on the page of the
// statistics tab that is shown (codes 0-3), on the first grid over a memory table it holds; on
// another page they do nothing. The menu and the export stay disabled until a run or a reload ends.
void InstallGridReports(core::MainFrame &window, const GridReportSeams &seams = {});

// The grid of an analysis page (the first table view over a memory table), nullptr when none.
QTableView *analysisGrid(const core::MainFrame &window, int code);
// The grid's columns in the order the operator sees them.
std::vector<GridColumn> gridColumnsOf(const QTableView &grid);
// The printout's title of an analysis page: its caption from [FrmMain] TabSheet<code + 1>.
QString analysisPageTitle(int code);

void printAnalysisGrid(core::MainFrame &window, const GridReportSeams &seams);
void exportAnalysisGrid(core::MainFrame &window, const GridReportSeams &seams);

} // namespace attendance
