#pragma once

#include "attendance/reports/ReportVariables.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace attendance {

// The attendance reports by their number.
enum class AttendanceReport {
    Record = 1,      // the evaluated punches per person
    DayRecord = 2,   // one row per person and day
    DaySymbols = 3,  // the month sheet of day symbols
    DayDetail = 4,   // each person's days with monthly totals
    Statistics = 5,  // the totals per person, department subtotals, grand total
    Absence = 6,     // leave and away intervals
    LeaveList = 7,   // the leave page's list
    Exceptions = 8,  // the shifts with an exception
    Hours = 9,       // hours per day with weekly sums
};
inline constexpr int kAttendanceReportCount = 9;

// A text of a report's language section: its key and built-in text.
struct ReportTextKey {
    const char *key;
    const char *defaultText;
};

struct AttendanceReportInfo {
    AttendanceReport report;
    const char *command;  // the report menu's item; the leave page's button for report 7
    const char *section;  // the language section of its texts
    std::vector<ReportTextKey> texts;
};

const AttendanceReportInfo &attendanceReportInfo(AttendanceReport report);
std::vector<AttendanceReport> allAttendanceReports();

// "Reports/frReportN.frf" below the program folder; empty for report 7, which has no file.
QString reportTemplateFile(AttendanceReport report);
// The built-in template's bytes (a resource, written to the report's file when it is missing).
QByteArray builtInReportTemplate(AttendanceReport report);

// The report's title ([Cell100] of its language section) in the current language.
QString reportTitle(AttendanceReport report);

// The report's texts from its language section (the plain ones of its table) added to `values`.
void addReportTexts(AttendanceReport report, ReportValues &values);

// The built-in templates as made in code: the resources are these, written by
// templateToJson (tests keep the two in step).
platform::report::ReportTemplate makeReportTemplate(AttendanceReport report);

// Sets the language font's family on the objects "Memo0" ... "Memo200" and "Day0" ... "Day200";
// other objects keep their font. Size and styles stay the template's.
void applyLanguageFont(platform::report::ReportTemplate &tmpl, const QString &family);

// Fills the day headers "Day1" ... "Day<days>" from the period's start; with `shadeWeekends` the
// weekend headers are grey and the others white. Missing header objects are skipped.
void fillDayHeaders(platform::report::ReportTemplate &tmpl, const QDate &from, int days, bool shadeWeekends,
                    const QStringList &weekdayNames);

} // namespace attendance
