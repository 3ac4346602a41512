// The system tab, the help tab and the quick-access commands. The commands that end the session
// (lock, log on again, exit) are left to the no-silent-command check, which answers them Cancel.

#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"

#include <QAction>

namespace testsupport::screen {

std::vector<ScreenOpener> coreScreenOpeners()
{
    std::vector<ScreenOpener> openers = ribbonGroupOpeners(
        {QStringLiteral("dxBarManager1Bar4"), QStringLiteral("dxBarManager1Bar1"), QStringLiteral("dxBarManager1Bar21")},
        {QStringLiteral("S_Lock"), QStringLiteral("S_ReLoad"), QStringLiteral("S_Exit")});
    openers.push_back({QStringLiteral("quick access"), [](ScreenVisit &visit) {
                           for (const char *name : {"S_Home", "S_Style", "S_Language"}) {
                               QAction *action = visit.window().command(QLatin1String(name));
                               visit.open(QLatin1String(name), [action] { action->trigger(); });
                           }
                       }});
    return openers;
}

} // namespace testsupport::screen
