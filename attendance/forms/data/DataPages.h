#pragma once

#include "attendance/forms/report/AttendanceReports.h"

#include <QDate>
#include <QString>
#include <functional>

class QWidget;

namespace core {
class MainFrame;
}
namespace personnel {
class MainDeptTrees;
}

namespace attendance {

// Where the data pages ask for a file and read today's date (tests answer both).
struct DataPagesSeams {
    std::function<QString(QWidget *parent, const QString &filter)> chooseExportFile = {}; // unset: the save dialog
    std::function<QDate()> today = {};                                               // unset: the clock's
    AttendanceReportSeams leaveReport = {}; // the leave page's report 7: its preview and runner
};

// The data tab's seven pages (leave, forgotten punch, collective correction, record text export,
// clean-up, operation log, record edit log) opened by S_Leave ... S_ModifyLog, and the records tab's
// deletion of invalid punches (S_ClearInvalid). The department combos show the records tree of `deptTrees`.
void InstallDataPages(core::MainFrame &window, personnel::MainDeptTrees &deptTrees, const DataPagesSeams &seams = {});

} // namespace attendance
