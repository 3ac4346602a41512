/*
 * Holds the fixed table of the nine attendance reports and answers lookups on it. Each entry gives
 * a report's enum value, menu command, language section and the cell keys with their built-in
 * texts. Lookups index the table by report number minus one, so the entries must stay in enum
 * order 1 to 9. The title and text helpers read each key through the language lookup, passing the
 * built-in text as the default. The template helpers then change a loaded template's fonts and day
 * headers.
 */
#include "attendance/reports/AttendanceReportCatalog.h"

#include "attendance/reports/DayHeaders.h"
#include "core/language/LanguageTexts.h"

#include <QFile>
#include <array>

namespace attendance {

namespace {

using R = AttendanceReport;

// Built once on the first call as a function-local static and returned by reference, so references
// from attendanceReportInfo stay valid. Keys absent here, such as Cell120 to Cell123 of report 4
// or Cell10 to Cell19 of report 5, are set by the functions of AttendanceReportData.
const std::array<AttendanceReportInfo, kAttendanceReportCount> &catalog()
{
    static const std::array<AttendanceReportInfo, kAttendanceReportCount> reports = {{
        {R::Record, "R_Record", "Report_Rec", {{"Cell100", "流水记录表"}, {"Cell101", "考勤次数:"}}},
        {R::DayRecord, "R_DayRecord", "Report_Rec2",
         {{"Cell100", "每日记录表"}, {"Cell101", "日期"}, {"Cell102", "星期"}, {"Cell103", "时间"}, {"Cell104", "次数"},
          {"Cell105", "工作时间"}}},
        {R::DaySymbols, "R_DayReport", "Report_Day1",
         {{"Cell100", "月考勤符号表"}, {"Cell101", "工号"}, {"Cell102", "姓名"}, {"Cell103", "实到天数"},
          {"Cell104", "旷工天数"}, {"Cell105", "迟到次数"}, {"Cell106", "早退次数"}}},
        {R::DayDetail, "R_DayReport2", "Report_Day2",
         {{"Cell100", "月考勤明细表"}, {"Cell101", "工号"}, {"Cell102", "姓名"}, {"Cell103", "部门"}, {"Cell104", "日期"},
          {"Cell105", "星期"}, {"Cell106", "时间段1"}, {"Cell107", "时间段2"}, {"Cell108", "迟到"}, {"Cell109", "早退"},
          {"Cell110", "加班"}, {"Cell111", "旷工"}, {"Cell112", "工作时间"}, {"Cell113", "例外情况"}, {"Cell114", "类别"},
          {"Cell115", "时间"}, {"Cell116", "上班"}, {"Cell117", "下班"}, {"Cell118", "上班"}, {"Cell119", "下班"},
          {"Cell124", "小时"}, {"Cell125", "月考勤汇总："}, {"Cell126", "出勤天数"}, {"Cell127", "缺勤天数"},
          {"Cell128", "迟到次数"}, {"Cell130", "早退次数"}, {"Cell132", "公出小时数"}, {"Cell133", "请假小时数"}}},
        {R::Statistics, "R_StatReport", "Report_Stat",
         {{"Cell100", "员工考勤统计总表"}, {"Cell101", "姓名"}, {"Cell102", "工号"}, {"Cell103", "应到"}, {"Cell104", "实到"},
          {"Cell105", "旷工"}, {"Cell106", "迟到"}, {"Cell107", "早退"}, {"Cell108", "加班"}, {"Cell109", "自由加班"},
          {"Cell110", "外出"}, {"Cell111", "公出"}, {"Cell112", "请假"}, {"Cell113", "未签到"}, {"Cell114", "未签退"},
          {"Cell115", "工作时间"}, {"Cell116", "出勤率"}, {"Cell117", "次"}, {"Cell118", "次"}, {"Cell119", "小时"},
          {"Cell120", "小计"}, {"Cell121", "合计"}}},
        {R::Absence, "R_OtherReport", "Report_Abnormal",
         {{"Cell100", "外出/请假报表"}, {"Cell101", "姓名"}, {"Cell102", "工号"}, {"Cell103", "异常日期/时间"},
          {"Cell104", "异常类型"}, {"Cell105", "时长"}, {"Cell106", "备注"}, {"Cell107", "排定时长"}}},
        {R::LeaveList, "F_Report", "Report_Leave",
         {{"Cell100", "员工请假明细表"}, {"Cell101", "姓名"}, {"Cell102", "编号"}, {"Cell103", "起止时间"},
          {"Cell104", "类别"}, {"Cell105", "请假原因"}}},
        {R::Exceptions, "R_OtherReport2", "Report_Other",
         {{"Cell100", "考勤异常报表"}, {"Cell101", "姓名"}, {"Cell102", "工号"}, {"Cell103", "日期"}, {"Cell104", "上班时间"},
          {"Cell105", "下班时间"}, {"Cell106", "加班时间"}, {"Cell107", "迟到时间"}, {"Cell108", "早退时间"},
          {"Cell109", "未签到"}, {"Cell110", "未签退"}, {"Cell111", "旷工"}, {"Cell112", "例外情况"}}},
        {R::Hours, "R_HourReport", "Report_Hour",
         {{"Cell100", "月工时汇总表"}, {"Cell101", "姓名"}, {"Cell102", "工号"}, {"Cell103", "第一周"}, {"Cell104", "第二周"},
          {"Cell105", "第三周"}, {"Cell106", "第四周"}, {"Cell107", "第五周"}, {"Cell108", "小计"}, {"Cell109", "小计"},
          {"Cell110", "小计"}, {"Cell111", "小计"}, {"Cell112", "小计"}, {"Cell113", "总计"}}},
    }};
    return reports;
}

} // namespace

const AttendanceReportInfo &attendanceReportInfo(AttendanceReport report)
{
    // Report N maps to index N-1, so Hours (9) reads reports[8]. std::array::at throws
    // std::out_of_range for a value outside 1 to 9.
    return catalog().at(std::size_t(int(report) - 1));
}

std::vector<AttendanceReport> allAttendanceReports()
{
    std::vector<AttendanceReport> all;
    // Follows the table's order, so the list runs from Record to Hours.
    for (const AttendanceReportInfo &info : catalog())
        all.push_back(info.report);
    return all;
}

QString reportTemplateFile(AttendanceReport report)
{
    // Report 7 has no template file on disk, and callers get an empty path.
    if (report == AttendanceReport::LeaveList)
        return QString();
    return QStringLiteral("Reports/frReport%1.frf").arg(int(report));
}

QByteArray builtInReportTemplate(AttendanceReport report)
{
    // Uses the same report number as the file name in reportTemplateFile. When the resource cannot
    // be opened, an empty array is returned.
    QFile resource(QStringLiteral(":/reports/frReport%1.frf").arg(int(report)));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return resource.readAll();
}

QString reportTitle(AttendanceReport report)
{
    const AttendanceReportInfo &info = attendanceReportInfo(report);
    // Searches for the Cell100 entry instead of taking the first one. A report without that entry
    // gets an empty title.
    for (const ReportTextKey &text : info.texts)
        if (qstrcmp(text.key, "Cell100") == 0)
            return core::GetLangText(QString::fromLatin1(info.section), QStringLiteral("Cell100"),
                                     QString::fromUtf8(text.defaultText));
    return {};
}

void addReportTexts(AttendanceReport report, ReportValues &values)
{
    const AttendanceReportInfo &info = attendanceReportInfo(report);
    // Converted once, since every key of the report shares this section.
    const QString section = QString::fromLatin1(info.section);
    for (const ReportTextKey &text : info.texts)
        values.set(QString::fromLatin1(text.key),
                   core::GetLangText(section, QString::fromLatin1(text.key), QString::fromUtf8(text.defaultText)));
}

void applyLanguageFont(platform::report::ReportTemplate &tmpl, const QString &family)
{
    // Looks up the names Memo0 to Memo200 and Day0 to Day200, 402 lookups in all. Names the
    // template lacks are skipped.
    for (int n = 0; n <= 200; ++n)
        for (const char *prefix : {"Memo", "Day"})
            if (platform::report::TextObject *object = tmpl.findObject(QString::fromLatin1(prefix) + QString::number(n)))
                object->font.family = family;
}

void fillDayHeaders(platform::report::ReportTemplate &tmpl, const QDate &from, int days, bool shadeWeekends,
                    const QStringList &weekdayNames)
{
    // Day numbers start at 1. dayHeader gets `from` and n and supplies the text and the weekend
    // flag.
    for (int n = 1; n <= days; ++n) {
        platform::report::TextObject *object = tmpl.findObject(QStringLiteral("Day%1").arg(n));
        if (!object)
            continue;
        const DayHeader header = dayHeader(from, n, weekdayNames);
        object->text = header.text;
        // Without shadeWeekends the template's own backgrounds stay as they are, and only the text
        // is replaced.
        if (shadeWeekends)
            object->background = header.weekend ? QColor(kWeekendGrey, kWeekendGrey, kWeekendGrey) : QColor(Qt::white);
    }
}

} // namespace attendance
