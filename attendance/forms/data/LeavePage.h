#pragma once

#include "attendance/forms/report/AttendanceReports.h"

#include <QWidget>
#include <functional>

namespace core {
class MainFrame;
}
namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// Data page 0: leave and business trips. Lists the periods that meet a range, adds a period for a
// person or a whole department (all or nobody, under the overlap rule), rewrites and deletes.
// `F_Report` previews report 7 over the listed periods through `report`.
QWidget *makeLeavePage(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, std::function<void()> &load,
                       AttendanceReportSeams report = {});

} // namespace attendance
