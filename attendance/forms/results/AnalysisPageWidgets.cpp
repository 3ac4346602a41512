/*
 * Builds the pieces the analysis result pages are made of. These are a read-only grid bound to a
 * memory table through MemTableModel, with fields and captions from analysisColumns; side-panel
 * groups holding buttons and pre-checked filter boxes; the grid-plus-panel page layout; and the
 * sixteen-item status popup menu. makeAnalysisGrid also installs keepHiddenColumns and
 * content-fitting headers, so every grid made here keeps its hidden columns across model resets.
 */
#include "attendance/forms/results/AnalysisPageWidgets.h"

#include "attendance/results/AnalysisColumns.h"
#include "core/forms/HeaderFit.h"
#include "platform/memtable/MemTableModel.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace attendance {

QTableView *makeAnalysisGrid(int grid, platform::AbstractMemTable *table)
{
    auto *view = new QTableView;
    view->setObjectName(QStringLiteral("cxGridDBTableView%1").arg(grid));
    // The view is the model's parent, so the model is deleted with the grid.
    auto *model = new platform::MemTableModel(table, view);
    QStringList fields;
    // The model's columns are the grid's field names in analysisColumns order; captions are set
    // separately so that a language change can redo only them.
    for (const AnalysisColumn &c : analysisColumns(grid))
        fields << QString::fromLatin1(c.field);
    model->setColumns(fields);
    view->setModel(model);
    captionAnalysisGrid(view, grid);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Installed after setModel: the handlers connect to the model present now, so a later setModel
    // would leave them on the old one.
    keepHiddenColumns(view);
    core::keepColumnsFitToContents(view);
    return view;
}

void captionAnalysisGrid(QTableView *view, int grid)
{
    // Works only on views made by makeAnalysisGrid, whose model is a MemTableModel; captions are
    // matched to columns by field name.
    auto *model = static_cast<platform::MemTableModel *>(view->model());
    const auto &columns = analysisColumns(grid);
    for (int i = 0; i < int(columns.size()); ++i)
        model->setCaption(QString::fromLatin1(columns[std::size_t(i)].field), analysisCaption(grid, i));
}

void keepHiddenColumns(QTableView *grid)
{
    // Shared by the two handlers: the about-to-reset handler records each column's hidden flag,
    // and the reset handler puts the flags back.
    auto hidden = std::make_shared<std::vector<bool>>();
    QAbstractItemModel *model = grid->model();
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, grid, [grid, hidden] {
        hidden->clear();
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            hidden->push_back(grid->isColumnHidden(column));
    });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid, hidden] {
        const int columns = grid->model()->columnCount();
        // Bounded by both counts. For example, with 12 flags recorded and 10 columns after the
        // reset, flags 0 to 9 are reapplied and the last two are ignored; with more columns than
        // flags, the extra columns stay visible.
        for (int column = 0; column < columns && column < int(hidden->size()); ++column)
            grid->setColumnHidden(column, (*hidden)[std::size_t(column)]);
    });
}

QGroupBox *sideGroup(QVBoxLayout *panel, const char *name, const char *caption)
{
    auto *group = new QGroupBox(QString::fromUtf8(caption));
    group->setObjectName(QString::fromLatin1(name));
    // The group's layout is created here and then filled by sideButton and filterBox through
    // group->layout().
    new QVBoxLayout(group);
    panel->addWidget(group);
    return group;
}

QPushButton *sideButton(QGroupBox *group, const char *name, const char *caption)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), group);
    button->setObjectName(QString::fromLatin1(name));
    group->layout()->addWidget(button);
    return button;
}

QCheckBox *filterBox(QGroupBox *group, const char *name, const char *caption)
{
    auto *box = new QCheckBox(QString::fromUtf8(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    // Filters start checked, so every row shows until a box is cleared.
    box->setChecked(true);
    group->layout()->addWidget(box);
    return box;
}

QVBoxLayout *pageWithGrid(QWidget *page, QTableView *grid)
{
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives all spare width to the grid; the side panel keeps its natural width.
    layout->addWidget(grid, 1);
    auto *panel = new QVBoxLayout;
    layout->addLayout(panel);
    return panel;
}

QMenu *statusMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Each item carries its status number as data and is named N(k+1), so N1 holds status 0; its
    // text stays the bare number until the caller renames it.
    for (int k = 0; k < 16; ++k) {
        QAction *item = menu->addAction(QString::number(k));
        item->setObjectName(QStringLiteral("N%1").arg(k + 1));
        item->setData(k);
    }
    return menu;
}

} // namespace attendance
