#include "attendance/forms/GridLayouts.h"

#include "attendance/layouts/GridLayout.h"
#include "core/forms/FrmSelColumns.h"
#include "core/forms/MainFrame.h"
#include "core/settings/AttIni.h"
#include "core/startup/StartupHooks.h"

#include <QAbstractButton>
#include <QTableView>

namespace attendance {

namespace {

QTableView *gridOf(QObject *window, int index)
{
    return window ? window->findChild<QTableView *>(QString::fromLatin1(kGridLayoutKeys[index].grid)) : nullptr;
}

int columnCount(const QTableView *grid)
{
    return grid->model() ? grid->model()->columnCount() : 0;
}

} // namespace

void LoadGridLayouts(QObject *window, int mode)
{
    const auto grids = gridsOfLoadMode(mode);
    if (grids.empty())
        return;
    const auto ini = core::openAttIni();
    for (const int index : grids) {
        QTableView *grid = gridOf(window, index);
        if (!grid)
            continue;
        const QString value = ini->readString(QString::fromLatin1(kGridLayoutSection),
                                              QString::fromLatin1(kGridLayoutKeys[index].key));
        const auto layout = applyLayout(value, columnCount(grid));
        for (int column = 0; column < static_cast<int>(layout.size()); ++column)
            if (layout[column])
                grid->setColumnHidden(column, !*layout[column]);
    }
}

void SaveGridLayouts(QObject *window)
{
    const auto ini = core::openAttIni();
    for (int index = 0; index < static_cast<int>(kGridLayoutKeys.size()); ++index) {
        QTableView *grid = gridOf(window, index);
        if (!grid)
            continue;
        std::vector<bool> visible;
        visible.reserve(std::size_t(columnCount(grid)));
        for (int column = 0; column < columnCount(grid); ++column)
            visible.push_back(!grid->isColumnHidden(column));
        // Before the first statistics run the grid has no columns: the stored choice stays.
        if (index == kStatisticsGrid && visible.empty())
            continue;
        ini->writeString(QString::fromLatin1(kGridLayoutSection), QString::fromLatin1(kGridLayoutKeys[index].key),
                         layoutString(visible));
    }
}

void ShowAllColumns(QTableView *grid)
{
    if (!grid)
        return;
    for (int column = 0; column < columnCount(grid); ++column)
        grid->setColumnHidden(column, false);
}

void SelectGridColumns(QWidget *window, QTableView *grid)
{
    if (!grid)
        return;
    core::TFrmSelColumns dialog(grid, [window] { SaveGridLayouts(window); }, window);
    dialog.exec();
}

void installGridLayouts(core::MainFrame &window)
{
    QWidget *frame = window.frameWidget();
    core::startupHooks().loadGridLayouts = [frame] { LoadGridLayouts(frame, 0); };
    static const char *const chooserButtons[] = {"Button17", "Button23", "Button42", "Button46"};
    static const char *const showAllButtons[] = {"Button18", "Button24", "Button43", "Button47"};
    for (int index = 0; index < 4; ++index) {
        if (auto *button = frame->findChild<QAbstractButton *>(QString::fromLatin1(chooserButtons[index])))
            QObject::connect(button, &QAbstractButton::clicked, frame, [&window, frame] {
                // The grid of the active analysis page; any other page: the first grid.
                const int page = window.currentPage(core::PageSlot::Results);
                SelectGridColumns(frame, gridOf(frame, page >= 0 && page < 4 ? page : 0));
            });
        if (auto *button = frame->findChild<QAbstractButton *>(QString::fromLatin1(showAllButtons[index])))
            QObject::connect(button, &QAbstractButton::clicked, frame, [frame, index] { ShowAllColumns(gridOf(frame, index)); });
    }
}

} // namespace attendance
