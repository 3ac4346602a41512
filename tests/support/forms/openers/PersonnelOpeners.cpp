// The personnel tab and the people grid's pop-up menu with a person selected, and every step of
// the setup wizard.

#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"
#include "personnel/forms/wizard/FrmGuid.h"
#include "personnel/forms/wizard/SetupWizard.h"

#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QMenu>

namespace testsupport::screen {

namespace {

void selectFirstPerson(core::TFrmMain &window)
{
    QTableView *grid = window.personnelArea().people;
    if (grid && grid->model() && grid->model()->rowCount() > 0)
        grid->selectionModel()->select(grid->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void walkWizard(ScreenVisit &visit)
{
    personnel::TFrmGuid wizard(personnel::SetupWizardPages(visit.language()));
    wizard.SetLanguage(visit.language());
    wizard.setAnimated(false);
    wizard.show();
    QApplication::processEvents();
    for (int guard = 0; guard < 10; ++guard) {
        const int step = wizard.currentStep();
        visit.read(&wizard, QStringLiteral("FrmGuid step %1").arg(step));
        // Next: a step that refuses says why (a message) and stays.
        visit.open(QStringLiteral("FrmGuid next"), [&wizard] { wizard.btn1Click(); });
        if (wizard.currentStep() == step || !wizard.isVisible())
            break;
    }
    wizard.hide();
}

} // namespace

std::vector<ScreenOpener> personnelScreenOpeners()
{
    std::vector<ScreenOpener> openers = ribbonGroupOpeners(
        {QStringLiteral("dxBarManager1Bar12"), QStringLiteral("dxBarManager1Bar7"), QStringLiteral("dxBarManager1Bar8")});
    openers.insert(openers.begin(), {QStringLiteral("select a person"), [](ScreenVisit &visit) {
                                         selectFirstPerson(visit.window());
                                     }});
    openers.push_back({QStringLiteral("people grid pop-up menu"), [](ScreenVisit &visit) {
                           auto *menu = visit.window().findChild<QMenu *>(QStringLiteral("dxPopupMenu3"));
                           for (QAction *item : menuItems(menu)) {
                               selectFirstPerson(visit.window());
                               if (item->isEnabled() && !item->isCheckable())
                                   visit.open(item->objectName(), [item] { item->trigger(); });
                           }
                       }});
    openers.push_back({QStringLiteral("setup wizard steps"), walkWizard});
    return openers;
}

} // namespace testsupport::screen
