#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace core {
class TFrmMain;
}

namespace testsupport::screen {

// What an opener works with: the wired main window, and the visit that reads every window an
// action opens (then leaves it: a dialog rejected) and the main window after it.
class ScreenVisit {
public:
    virtual ~ScreenVisit() = default;
    virtual core::TFrmMain &window() = 0;
    virtual QString language() const = 0;
    // Runs action; the windows it opens and the main window afterwards are read.
    virtual void open(const QString &what, const std::function<void()> &action) = 0;
    // Reads a window shown now under a form name.
    virtual void read(QWidget *window, const QString &form) = 0;
};

// How to reach a page or dialog. A subsystem that adds a form adds its opener to its list below
// (openers/<Subsystem>Openers.cpp), as it binds its commands.
struct ScreenOpener {
    QString name;
    std::function<void(ScreenVisit &)> open;
};

std::vector<ScreenOpener> coreScreenOpeners();
std::vector<ScreenOpener> terminalScreenOpeners();
std::vector<ScreenOpener> personnelScreenOpeners();
std::vector<ScreenOpener> attendanceScreenOpeners();

// The subsystems' lists by name ("core", "terminals", "personnel", "attendance").
QStringList screenOpenerGroups();
std::vector<ScreenOpener> screenOpeners(const QString &group);

// Clicks a command as the operator does: its ribbon button when it has a visible one, else the
// action itself.
void clickCommand(core::TFrmMain &window, QAction *action);
// The ribbon tab that holds a group; -1 when none does.
int ribbonTabOf(core::TFrmMain &window, const QString &groupName);
// The commands of ribbon groups that can be clicked (visible and enabled), in ribbon order.
QList<QAction *> ribbonCommands(core::TFrmMain &window, const QStringList &groupNames);
// An opener per ribbon group that clicks each of its commands (its tab made current first), but the
// skipped ones; prepare runs before each click (a selection that a command may have cleared).
std::vector<ScreenOpener> ribbonGroupOpeners(const QStringList &groupNames, const QStringList &skipped = {},
                                             const std::function<void(core::TFrmMain &)> &prepare = {});
// The items of a pop-up menu as it offers them now (its aboutToShow run), separators left out.
QList<QAction *> menuItems(QMenu *menu);

} // namespace testsupport::screen
