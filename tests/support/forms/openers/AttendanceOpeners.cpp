// The records, statistics and data tabs, and every report of the report menu. Restoring the
// database ends the session: the no-silent-command check answers it Cancel.

#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"

#include <QAction>
#include <QMenu>

namespace testsupport::screen {

std::vector<ScreenOpener> attendanceScreenOpeners()
{
    // S_Report is left out of the ribbon pass because the report menu opener below triggers its
    // menu's items one by one.
    std::vector<ScreenOpener> openers = ribbonGroupOpeners(
        {QStringLiteral("dxBarManager1Bar9"), QStringLiteral("dxBarManager1Bar10"), QStringLiteral("dxBarManager1Bar15"),
         QStringLiteral("dxBarManager1Bar14"), QStringLiteral("dxBarManager1Bar20")},
        {QStringLiteral("S_RestoreFromDB"), QStringLiteral("S_Report")});
    openers.push_back({QStringLiteral("statistics tab pages"), [](ScreenVisit &visit) {
                           core::TFrmMain &window = visit.window();
                           // The tab that holds dxBarManager1Bar15 is made current first, so the
                           // results pages are shown as they would be from that tab.
                           window.ribbon().setCurrentTab(ribbonTabOf(window, QStringLiteral("dxBarManager1Bar15")));
                           // Codes 0 to 4 inclusive give five pages. Each page is opened through
                           // showPage with its code.
                           for (int code = 0; code <= 4; ++code) // analyses, results, printing
                               visit.open(QStringLiteral("results page %1").arg(code),
                                          [&window, code] { window.showPage(core::PageSlot::Results, code); });
                       }});
    openers.push_back({QStringLiteral("report menu"), [](ScreenVisit &visit) {
                           QMenu *menu = visit.window().command(QStringLiteral("S_Report"))->menu();
                           // menuItems runs the menu's aboutToShow first, so the enabled states
                           // are current. Disabled items are skipped, and so are checkable ones,
                           // so only plain commands are triggered.
                           for (QAction *item : menuItems(menu))
                               if (item->isEnabled() && !item->isCheckable())
                                   visit.open(item->objectName(), [item] { item->trigger(); });
                       }});
    return openers;
}

} // namespace testsupport::screen
