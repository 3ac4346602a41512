#pragma once

#include "attendance/layouts/GridLayout.h"

#include <QObject>
#include <QPointer>
#include <QTableView>
#include <array>

namespace core {
class MainFrame;
}

class QAbstractButton;
class QWidget;

namespace attendance {

// The analysis grids' column layouts in Att.ini [FormSetting]. The pages that make the grids hand
// them over with their side panel's column buttons; a grid not handed over is passed over, its
// stored value kept. A child of the window's frame.
class GridLayouts : public QObject {
public:
    explicit GridLayouts(core::MainFrame &window);

    // The grid of kGridLayoutKeys[index] with its "数据列" button (the column chooser on the grid of
    // the active analysis page) and its "显示全部数据列" button (every column of this grid).
    void addGrid(int index, QTableView *grid, QAbstractButton *chooser, QAbstractButton *showAll);

    // Mode 0: the record, schedule and leave grids; mode 1: the statistics grid; else nothing.
    void load(int mode) const;
    // Writes the shown columns of each grid; the statistics grid's only when it has columns.
    bool save() const; // false when the settings file could not be written

private:
    QTableView *gridAt(int index) const { return m_grids[static_cast<std::size_t>(index)]; }

    core::MainFrame &m_window;
    std::array<QPointer<QTableView>, kGridLayoutKeys.size()> m_grids;
};

// Shows every column of the grid without saving.
void ShowAllColumns(QTableView *grid);
// The column chooser on `grid`, whose save stores the layouts of `layouts`.
void SelectGridColumns(QWidget *parent, QTableView *grid, const GridLayouts &layouts);

// The window's grid layouts, loaded by the start-up. Call before the pages that make the grids.
GridLayouts &InstallGridLayouts(core::MainFrame &window);

} // namespace attendance
