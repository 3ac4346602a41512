/*
 * Walks a window's tab widgets depth first. It switches to each enabled, visible tab that is not
 * already current and calls shown() after each switch. It descends into every tab's page, and it
 * restores each tab widget's original index when done with it.
 */
#include "support/forms/EveryTab.h"

#include <QTabBar>
#include <QTabWidget>

namespace testsupport::screen {

namespace {

// A tab widget below another one inside area is walked from the outer one's tab.
bool nestedInAnotherTabWidget(const QWidget *tabs, const QWidget *area)
{
    // The climb stops at area, so an enclosing tab widget counts only when it lies inside the part
    // being walked.
    for (const QWidget *p = tabs->parentWidget(); p && p != area; p = p->parentWidget())
        if (qobject_cast<const QTabWidget *>(p))
            return true;
    return false;
}

void walk(QWidget *area, QWidget *window, Tabs which, const std::function<void()> &shown)
{
    // findChildren searches recursively, so tab widgets inside another one's page are skipped here
    // and reached instead when that page is walked.
    for (QTabWidget *tabs : area->findChildren<QTabWidget *>()) {
        if (nestedInAnotherTabWidget(tabs, area) || !tabs->isVisibleTo(window))
            continue;
        if (which == Tabs::Clickable && !tabs->tabBar()->isVisibleTo(window)) {
            if (QWidget *page = tabs->currentWidget())
                walk(page, window, which, shown); // only its shown page: the sub-tabs there
            continue;
        }
        const int before = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            // The tab that is already current needs no switch and no callback, but its page is
            // still walked for nested tab widgets.
            if (i != before) {
                tabs->setCurrentIndex(i);
                shown();
            }
            walk(tabs->widget(i), window, which, shown);
        }
        tabs->setCurrentIndex(before);
    }
}

} // namespace

void showEveryTab(QWidget *window, Tabs which, const std::function<void()> &shown)
{
    walk(window, window, which, shown);
}

} // namespace testsupport::screen
