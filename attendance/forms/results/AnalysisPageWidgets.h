#pragma once

#include "platform/memtable/MemTable.h"

#include <QString>
#include <vector>

class QCheckBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace attendance {

// One analysis grid (named cxGridDBTableView<grid>): read-only, several rows selectable, the grid's
// columns in their order with the current language's captions.
QTableView *makeAnalysisGrid(int grid, platform::AbstractMemTable *table);
// Gives an analysis grid the captions of the current language.
void captionAnalysisGrid(QTableView *view, int grid);

// A side-panel group with its objectName and built-in caption.
QGroupBox *sideGroup(QVBoxLayout *panel, const char *name, const char *caption);
QPushButton *sideButton(QGroupBox *group, const char *name, const char *caption);
QCheckBox *filterBox(QGroupBox *group, const char *name, const char *caption);

// A page: the grid on the left, the side panel (returned) on the right.
QVBoxLayout *pageWithGrid(QWidget *page, QTableView *grid);

// Keeps the grid's hidden columns over its model's resets (a filter, an edit, new results), which
// would show every column again.
void keepHiddenColumns(QTableView *grid);

// The status menu PopupMenu1: items N1 ... N16 for statuses 0 ... 15.
QMenu *statusMenu(QWidget *parent);

} // namespace attendance
