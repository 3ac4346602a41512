#pragma once

namespace core {
class MainFrame;
}

class QObject;
class QTableView;
class QWidget;

namespace attendance {

// The analysis grids' column layouts in Att.ini [FormSetting], over the grids the window holds
// (found by objectName; a grid not built yet is passed over, its stored value kept).

// Mode 0: the record, schedule and leave grids; mode 1: the statistics grid; else nothing.
void LoadGridLayouts(QObject *window, int mode);
// Writes the shown columns of each grid; the statistics grid's only when it has columns.
void SaveGridLayouts(QObject *window);
// Shows every column of the grid without saving.
void ShowAllColumns(QTableView *grid);
// The "数据列" buttons: the column chooser on `grid`, whose save stores the layouts of `window`.
void SelectGridColumns(QWidget *window, QTableView *grid);

// The column buttons of the analysis pages' side panels ("数据列" Button17/23/42/46 on the grid of
// the active analysis page, "显示全部数据列" Button18/24/43/47 on their own page's grid) and the
// start-up's layout load. Buttons and grids not built yet are passed over.
void installGridLayouts(core::MainFrame &window);

} // namespace attendance
