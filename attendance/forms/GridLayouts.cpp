/*
 * Keeps the shown or hidden state of the analysis grids' columns in the Att.ini settings file and
 * connects the column buttons to it. addGrid registers each grid under its index into
 * kGridLayoutKeys. load turns each key's stored string through applyLayout into per-column flags
 * and hides columns accordingly. save writes each registered grid's current visibility back with
 * layoutString. InstallGridLayouts creates the object as a child of the frame widget and sets the
 * start-up hook that loads mode 0.
 */
#include "attendance/forms/GridLayouts.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmSelColumns.h"
#include "core/forms/MainFrame.h"
#include "core/language/LanguageGlobals.h"
#include "core/settings/AttIni.h"
#include "core/settings/SettingsNotSaved.h"
#include "core/startup/StartupHooks.h"

#include <QAbstractButton>
#include <QTableView>

namespace attendance {

namespace {

int columnCount(const QTableView *grid)
{
    // A grid with no model counts as having zero columns, so the loops over its columns do
    // nothing.
    return grid->model() ? grid->model()->columnCount() : 0;
}

} // namespace

GridLayouts::GridLayouts(core::MainFrame &window) : QObject(window.frameWidget()), m_window(window) {}

void GridLayouts::addGrid(int index, QTableView *grid, QAbstractButton *chooser, QAbstractButton *showAll)
{
    // m_grids holds QPointers, so a grid that is deleted later reads back as null and is skipped
    // by load and save.
    m_grids[static_cast<std::size_t>(index)] = grid;
    QWidget *frame = m_window.frameWidget();
    QObject::connect(chooser, &QAbstractButton::clicked, this, [this, frame] {
        // The grid of the active analysis page; any other page: the first grid.
        const int page = m_window.currentPage(core::PageSlot::Results);
        // For example, a page index at or past the array's size falls back to grid 0. If that grid
        // is null, SelectGridColumns returns without showing a dialog.
        SelectGridColumns(frame, gridAt(page >= 0 && page < int(m_grids.size()) ? page : 0), *this);
    });
    // Show-all acts on the grid this button was registered with, not on the active page.
    QObject::connect(showAll, &QAbstractButton::clicked, this, [this, index] { ShowAllColumns(gridAt(index)); });
}

void GridLayouts::load(int mode) const
{
    // A mode with no grids returns before the settings file is opened.
    const auto grids = gridsOfLoadMode(mode);
    if (grids.empty())
        return;
    const auto ini = core::openAttIni();
    for (const int index : grids) {
        QTableView *grid = gridAt(index);
        if (!grid)
            continue;
        const QString value = ini->readString(QString::fromLatin1(kGridLayoutSection),
                                              QString::fromLatin1(kGridLayoutKeys[index].key));
        // Only columns with a stored entry are changed; the others keep their current visibility.
        const auto layout = applyLayout(value, columnCount(grid));
        for (int column = 0; column < static_cast<int>(layout.size()); ++column)
            if (layout[column])
                grid->setColumnHidden(column, !*layout[column]);
    }
}

bool GridLayouts::save() const
{
    const auto ini = core::openAttIni();
    bool saved = true;
    for (int index = 0; index < static_cast<int>(kGridLayoutKeys.size()); ++index) {
        QTableView *grid = gridAt(index);
        if (!grid)
            continue;
        std::vector<bool> visible;
        visible.reserve(std::size_t(columnCount(grid)));
        for (int column = 0; column < columnCount(grid); ++column)
            visible.push_back(!grid->isColumnHidden(column));
        // Before the first statistics run the grid has no columns: the stored choice stays.
        if (index == kStatisticsGrid && visible.empty())
            continue;
        // saved is ANDed after the write, so one failed write still lets the remaining grids be
        // written while the overall result becomes false.
        saved = ini->writeString(QString::fromLatin1(kGridLayoutSection),
                                 QString::fromLatin1(kGridLayoutKeys[index].key), layoutString(visible))
            && saved;
    }
    return saved;
}

void ShowAllColumns(QTableView *grid)
{
    if (!grid)
        return;
    for (int column = 0; column < columnCount(grid); ++column)
        grid->setColumnHidden(column, false);
}

void SelectGridColumns(QWidget *parent, QTableView *grid, const GridLayouts &layouts)
{
    if (!grid)
        return;
    // The dialog's save callback stores the layouts of every registered grid, not just this one,
    // and shows an info box naming the settings path if the write fails.
    const auto save = [&layouts] {
        if (!layouts.save())
            core::ShowInfoBox(core::MsgCaption1, core::SettingsNotSavedText(core::attIniPath()), 2);
    };
    core::TFrmSelColumns dialog(grid, save, parent);
    dialog.exec();
}

GridLayouts &InstallGridLayouts(core::MainFrame &window)
{
    // The object is owned by the frame widget through its QObject parent. The hook captures the
    // raw pointer and calls load(0) at start-up.
    auto *layouts = new GridLayouts(window);
    core::startupHooks().loadGridLayouts = [layouts] { layouts->load(0); };
    return *layouts;
}

} // namespace attendance
