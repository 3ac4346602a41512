/*
 * Gathers the subsystems' opener lists and the helpers they share for reaching commands as an
 * operator does. screenOpeners picks one list by group name. ribbonGroupOpeners builds an opener
 * per ribbon group: it makes the group's tab current, takes the group's clickable commands from
 * ribbonCommands and hands each to the visit, where clickCommand presses it. menuItems gathers a
 * pop-up menu's items the same way for the openers that walk menus.
 */
#include "support/forms/openers/ScreenOpeners.h"

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace testsupport::screen {

QStringList screenOpenerGroups()
{
    return {QStringLiteral("core"), QStringLiteral("terminals"), QStringLiteral("personnel"), QStringLiteral("attendance")};
}

std::vector<ScreenOpener> screenOpeners(const QString &group)
{
    if (group == QLatin1String("core"))
        return coreScreenOpeners();
    if (group == QLatin1String("terminals"))
        return terminalScreenOpeners();
    if (group == QLatin1String("personnel"))
        return personnelScreenOpeners();
    if (group == QLatin1String("attendance"))
        return attendanceScreenOpeners();
    // An unknown group name gives an empty list, so a misspelt group opens nothing instead of
    // failing.
    return {};
}

void clickCommand(core::TFrmMain &window, QAction *action)
{
    // Every tool button of the ribbon is searched for one bound to this action. A hidden button is
    // passed over, so a command whose button is not visible is triggered directly.
    for (QToolButton *button : window.ribbon().findChildren<QToolButton *>()) {
        if (button->defaultAction() == action && button->isVisible()) {
            button->click();
            return;
        }
    }
    action->trigger();
}

int ribbonTabOf(core::TFrmMain &window, const QString &groupName)
{
    core::TRibbon &ribbon = window.ribbon();
    // Tabs are searched in order and the first one that holds the group wins.
    for (int tab = 0; tab < ribbon.count(); ++tab)
        for (core::TRibbonGroup *group : ribbon.groups(tab))
            if (group->objectName() == groupName)
                return tab;
    return -1;
}

QList<QAction *> ribbonCommands(core::TFrmMain &window, const QStringList &groupNames)
{
    QList<QAction *> commands;
    for (const QString &group : groupNames)
        for (QAction *action : window.groupCommands(group))
            if (action->isVisible() && action->isEnabled() && !action->objectName().isEmpty()
                && !qobject_cast<QWidgetAction *>(action) && !commands.contains(action)) // editors are no commands
                commands << action;
    return commands;
}

std::vector<ScreenOpener> ribbonGroupOpeners(const QStringList &groupNames, const QStringList &skipped,
                                             const std::function<void(core::TFrmMain &)> &prepare)
{
    std::vector<ScreenOpener> openers;
    for (const QString &group : groupNames) {
        // group, skipped and prepare are captured by value because the opener runs long after this
        // function has returned.
        openers.push_back({QStringLiteral("ribbon group ") + group, [group, skipped, prepare](ScreenVisit &visit) {
                               core::TFrmMain &window = visit.window();
                               window.ribbon().setCurrentTab(ribbonTabOf(window, group));
                               if (prepare)
                                   prepare(window);
                               // The command list is taken once, after the first prepare. prepare
                               // runs again before each command because an earlier command's
                               // window may have changed the state. isEnabled is checked again for
                               // the same reason.
                               for (QAction *action : ribbonCommands(window, {group})) {
                                   if (prepare)
                                       prepare(window);
                                   if (skipped.contains(action->objectName()) || !action->isEnabled())
                                       continue;
                                   visit.open(action->objectName(), [&window, action] { clickCommand(window, action); });
                               }
                           }});
    }
    return openers;
}

QList<QAction *> menuItems(QMenu *menu)
{
    QList<QAction *> items;
    if (!menu)
        return items;
    // Emitting aboutToShow without showing the menu lets a menu that fills or enables its items in
    // that signal offer them as they are now.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            items << action;
    return items;
}

} // namespace testsupport::screen
