#pragma once

#include <QWidget>
#include <functional>

namespace core {
class MainFrame;
}

namespace attendance {

// Data page 0: leave and business trips. Lists the periods that meet a range, adds a period for a
// person or a whole department (all or nobody, under the overlap rule), rewrites and deletes.
QWidget *makeLeavePage(core::MainFrame &window, std::function<void()> &load);

} // namespace attendance
