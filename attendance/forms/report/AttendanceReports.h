#pragma once

#include "core/forms/FileChooser.h"
#include "attendance/reports/AttendanceReportCatalog.h"
#include "attendance/reports/AttendanceReportData.h"
#include "platform/report/PreparedReport.h"

#include <QDate>
#include <functional>

class QWidget;

namespace core {
class JobProgressWindow;
class MainFrame;
}

namespace attendance {

class CalcTables;

struct AttendanceReportSeams {
    core::PathChooser chooseExportFile = {}; // the preview's save dialog; unset: the real one
    // Shows a report; unset: the preview window, modal.
    std::function<void(platform::report::PreparedReport report, QWidget *parent)> showPreview = {};
    // Opens the template editor on a report's file; unset: editTemplateFile.
    std::function<void(const QString &path, QWidget *parent)> design = {};
    // Where reports are laid out: the long-work runner's progress window; unset: right away.
    core::JobProgressWindow *jobs = nullptr;
    // The leave classes of the symbol legend; unset: the LeaveClass table in its order.
    std::function<std::vector<LegendClass>()> leaveClasses = {};
};

// What a report command needs besides its rows.
struct AttendanceReportContext {
    QDate from, to;       // the statistics period (the leave page's for report 7)
    QString operatorName; // the logged-on operator
    StatRuleSet rules;    // the statistic items (unit words, symbols)
    std::vector<LegendClass> leaveClasses;
};

// Runs one report: its template file under AppPath (written from the built-in template when
// missing; report 7 has none), the language font on "Memo"/"Day" objects, day headers for reports
// 3 and 9, then the preview. With `design` set (the design switch) the template editor opens on
// the file instead and nothing is previewed. Returns whether a report was shown (or posted).
bool runAttendanceReport(AttendanceReport report, const platform::report::ReportDataSource &rows,
                         const AttendanceReportContext &context, const AttendanceReportSeams &seams, QWidget *parent,
                         bool design = false);

// The report's rows in `tables`: reports 1-6 and 9 the visible rows of their result table, report 8
// the exception shifts of the schedule analysis (its page filter left alone). Not for report 7.
std::unique_ptr<platform::report::ReportDataSource> attendanceReportRows(AttendanceReport report, CalcTables &tables);

// Report 7, the leave page's list (F_Report): `rows` with the fields Name, Usercode, BeginTime,
// EndTime, LeaveType and Whys in their order; the built-in template only.
bool previewLeaveListReport(const platform::report::ReportDataSource &rows, const QDate &from, const QDate &to,
                            QWidget *parent, const AttendanceReportSeams &seams = {});

// Binds the report menu's reports (R_Record ... R_HourReport) and its design switch (dxbrbtn3),
// whose toggle drops the menu down again for the report to choose. The reports show `tables`.
// The menu is disabled until a run or reload enables it; when it is enabled, the month reports
// (R_DayReport, R_DayReport2, R_HourReport) follow the period: disabled beyond 30 days.
void InstallAttendanceReports(core::MainFrame &window, CalcTables &tables, const AttendanceReportSeams &seams = {});

// Whether the month reports may be made for the period (at most 30 days from start to end).
bool monthReportsAllowed(const QDate &from, const QDate &to);

} // namespace attendance
