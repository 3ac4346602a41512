// The personnel tab and the people grid's pop-up menu with a person selected. The setup wizard
// runs at a first start, on a database of its own: tests/app/forms/ScreenAuditTest walks its steps.

#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"

#include <QTableView>
#include <QAction>
#include <QMenu>

namespace testsupport::screen {

namespace {

// Selects the whole first row of the people grid and replaces any earlier selection. With no grid,
// no model or no rows it does nothing, and commands that need a person then run without one.
void selectFirstPerson(core::TFrmMain &window)
{
    QTableView *grid = window.personnelArea().people;
    if (grid && grid->model() && grid->model()->rowCount() > 0)
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

std::vector<ScreenOpener> personnelScreenOpeners()
{
    // No command is skipped here. selectFirstPerson is the prepare step, so each command finds a
    // person selected even if the one before cleared the selection.
    std::vector<ScreenOpener> openers = ribbonGroupOpeners(
        {QStringLiteral("dxBarManager1Bar12"), QStringLiteral("dxBarManager1Bar7"), QStringLiteral("dxBarManager1Bar8")}, {},
        selectFirstPerson);
    openers.push_back({QStringLiteral("people grid pop-up menu"), [](ScreenVisit &visit) {
                           // The menu is looked up by object name among the main window's
                           // children. When it is missing, menuItems returns nothing and this
                           // opener opens nothing.
                           auto *menu = visit.window().findChild<QMenu *>(QStringLiteral("dxPopupMenu3"));
                           // A person is selected before menuItems so that the menu's aboutToShow
                           // sees a selection when it sets up its items.
                           selectFirstPerson(visit.window());
                           for (QAction *item : menuItems(menu)) {
                               // The selection is renewed for each item because the previous
                               // item's window may have changed it. Only after that is the item's
                               // enabled state read.
                               selectFirstPerson(visit.window());
                               if (item->isEnabled() && !item->isCheckable())
                                   visit.open(item->objectName(), [item] { item->trigger(); });
                           }
                       }});
    openers.push_back({QStringLiteral("scheduling pages"), [](ScreenVisit &visit) {
                           core::TFrmMain &window = visit.window();
                           // S_ClassSet is triggered directly rather than clicked. After it,
                           // scheduling pages 0 to 2 are shown through showPage.
                           visit.open(QStringLiteral("S_ClassSet"), [&window] { window.command(QStringLiteral("S_ClassSet"))->trigger(); });
                           for (int code = 0; code <= 2; ++code) // periods, shifts, staff schedules
                               visit.open(QStringLiteral("scheduling page %1").arg(code),
                                          [&window, code] { window.showPage(core::PageSlot::Scheduling, code); });
                       }});
    return openers;
}

} // namespace testsupport::screen
