#pragma once

#include <QWidget>
#include <functional>

namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// Data page 5: the operation log of a date range, of one operator or of all.
QWidget *makeOperationLogPage(std::function<void()> &load);
// Data page 6: the record edit log of a person or a department, and the undo of chosen changes.
QWidget *makeEditLogPage(personnel::MainDeptTrees &deptTrees, std::function<void()> &load);

} // namespace attendance
