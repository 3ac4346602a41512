#pragma once

#include <functional>

class QWidget;

namespace testsupport::screen {

// Which tab widgets a walk shows the tabs of: all of them (a dialog's), or only those whose tab
// bar the operator sees and clicks (the main window's sub-tabs; its page controls without a tab
// bar are switched by the commands).
enum class Tabs { All, Clickable };

// Shows each other tab of the window's tab widgets in turn, as a click on it does, and the tabs of
// the tab widgets on each tab (nested ones too), calling shown() after each switch; every tab
// widget shows the tab it showed before when the walk leaves it.
void showEveryTab(QWidget *window, Tabs which, const std::function<void()> &shown);

} // namespace testsupport::screen
