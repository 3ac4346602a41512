// The terminal tab with the simulated terminal checked and selected, and the terminal list's
// pop-up menu on it.

#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace testsupport::screen {

namespace {

void selectFirstTerminal(core::TFrmMain &window)
{
    // Makes row 0, column 0 of the terminal view current. It does nothing when the view or its
    // model is missing or the model has no rows.
    QTreeView *view = window.terminalListPanel().terminals;
    if (view && view->model() && view->model()->rowCount() > 0)
        view->setCurrentIndex(view->model()->index(0, 0));
}

} // namespace

std::vector<ScreenOpener> terminalScreenOpeners()
{
    std::vector<ScreenOpener> openers = ribbonGroupOpeners(
        {QStringLiteral("dxBarManager1Bar17"), QStringLiteral("dxBarManager1Bar18"), QStringLiteral("dxBarManager1Bar5"),
         QStringLiteral("dxBarManager1Bar13")},
        {}, selectFirstTerminal);
    openers.push_back({QStringLiteral("terminal list pop-up menu"), [](ScreenVisit &visit) {
                           // The terminal is selected before menuItems so that aboutToShow sees
                           // it. Unlike the people grid's menu, checkable items are triggered too,
                           // and the selection is not renewed between items.
                           selectFirstTerminal(visit.window());
                           auto *menu = visit.window().findChild<QMenu *>(QStringLiteral("dxPopupMenu1"));
                           for (QAction *item : menuItems(menu))
                               if (item->isEnabled())
                                   visit.open(item->objectName(), [item] { item->trigger(); });
                       }});
    return openers;
}

} // namespace testsupport::screen
