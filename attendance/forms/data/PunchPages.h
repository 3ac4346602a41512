#pragma once

#include <QWidget>
#include <functional>

namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// The pages' hooks into the main window: what runs when the page is shown and when the data tab
// is shown.
struct DataPageHooks {
    std::function<void()> load;
    std::function<void()> dataTabShown;
};

// Data page 1: a punch a person forgot, stored and logged.
QWidget *makeForgottenPunchPage(personnel::MainDeptTrees &deptTrees, DataPageHooks &hooks);
// Data page 2: the collective late arrival or early departure of the chosen people.
QWidget *makeCollectivePage(personnel::MainDeptTrees &deptTrees, DataPageHooks &hooks);

} // namespace attendance
