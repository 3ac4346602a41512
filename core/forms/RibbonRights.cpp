/*
 * Reads the ribbon's tabs, toolbars and items, by objectName and in their order, into a
 * RibbonLayout, which is what the rights functions take. ApplyRibbonRights turns the rights worked
 * out from that layout into the visibility of commands, toolbars, tabs and scheduling pages.
 * InstallRightsCheck keeps one layout in a closure that answers each later check from LoginUser's
 * masks at the time of the check.
 */
#include "core/forms/RibbonRights.h"

#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"

#include <QAction>
#include <QTabWidget>

namespace core {

RibbonLayout ribbonLayoutOf(const TRibbon &ribbon)
{
    RibbonLayout layout;
    for (int tab = 0; tab < ribbon.count(); ++tab) {
        RibbonTabLayout t{ribbon.tabName(tab), {}};
        for (const TRibbonGroup *group : ribbon.groups(tab)) {
            RibbonGroupLayout g{group->objectName(), {}};
            // The items go in as the group lists them, so an item's position here is the position
            // the rights address.
            for (const QAction *item : group->actions())
                g.items << item->objectName();
            t.groups.push_back(g);
        }
        layout.push_back(t);
    }
    return layout;
}

void ApplyRibbonRights(TFrmMain &window)
{
    const RibbonRights rights = ApplyRibbonRights(LoginUser.Powers, LoginUser.OPName, ribbonLayoutOf(window.ribbon()));
    // A name that the window has no command, group, tab or page for is skipped rather than
    // failing.
    for (auto it = rights.items.cbegin(); it != rights.items.cend(); ++it)
        if (window.hasCommand(it.key()))
            window.command(it.key())->setVisible(it.value());
    for (auto it = rights.groups.cbegin(); it != rights.groups.cend(); ++it)
        if (TRibbonGroup *group = window.ribbon().group(it.key()))
            group->setVisible(it.value());
    for (auto it = rights.tabs.cbegin(); it != rights.tabs.cend(); ++it)
        if (const int index = window.ribbon().tabIndex(it.key()); index >= 0)
            window.ribbon().setTabVisible(index, it.value());
    for (auto it = rights.pages.cbegin(); it != rights.pages.cend(); ++it)
        for (int code = 0; QWidget *page = window.page(PageSlot::Scheduling, code); ++code)
            if (page->objectName() == it.key())
                window.setPageTabVisible(PageSlot::Scheduling, code, it.value());
}

void InstallRightsCheck(const TFrmMain &window)
{
    // The layout is copied into the closure here, so tabs, groups or items added to the ribbon
    // later are unknown to the check.
    setRightsCheck([layout = ribbonLayoutOf(window.ribbon())](const QString &item) {
        return CommandAllowed(LoginUser.Powers, LoginUser.OPName, layout, item);
    });
}

} // namespace core
