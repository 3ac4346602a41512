/*
 * Connects the report commands of the ribbon's report menu to template reports that are printed
 * from the calculation result tables. Each command takes its rows from one table through
 * attendanceReportRows and builds a context from the statistics bar's period. It then either opens
 * the report's template in the editor, when the design switch is checked, or previews the report
 * with values made for that report. A design switch command turns the next report pick into
 * template editing. Whenever the report menu is enabled, the three month reports are turned on or
 * off according to the period's length.
 */
#include "attendance/forms/report/AttendanceReports.h"

#include "attendance/engine/CalcTables.h"
#include "attendance/engine/CivilTime.h"
#include "attendance/engine/EngineData.h"
#include "attendance/engine/RunContext.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/report/FrmReportDesigner.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/forms/report/TemplateReport.h"
#include "attendance/reports/ReportMessages.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/language/FontSet.h"
#include "core/language/LanguageGlobals.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "platform/AppPaths.h"
#include "platform/report/TemplateFile.h"

#include <QAction>
#include <QCursor>
#include <QDateEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace attendance {

namespace {

using platform::report::ReportDataSource;
using platform::report::ReportTemplate;

// The number of day header columns filled in the day-symbol report and in the hours report.
constexpr int kMonthReportDays = 31;
constexpr int kHourReportDays = 35;

ReportValues reportValues(AttendanceReport report, const ReportDataSource &rows, const AttendanceReportContext &context)
{
    // Shared values (operator and period) and the report's own texts come first; only five report
    // kinds add extra values, and the rest stop there.
    ReportValues values = sharedReportValues(context.operatorName, context.from, context.to);
    addReportTexts(report, values);
    switch (report) {
    case AttendanceReport::DaySymbols: addSymbolLegend(context.rules, context.leaveClasses, values); break;
    case AttendanceReport::DayDetail: addDayDetailTexts(context.rules, values); break;
    case AttendanceReport::Statistics: addStatisticsUnits(context.rules, values); break;
    case AttendanceReport::LeaveList: addLeaveTimes(rows, values); break;
    case AttendanceReport::Hours: addWeekHours(rows, values); break;
    default: break;
    }
    return values;
}

// The file's template made ready: day headers and the language font.
void adjustTemplate(AttendanceReport report, const QDate &from, ReportTemplate &tmpl)
{
    if (report == AttendanceReport::DaySymbols)
        fillDayHeaders(tmpl, from, kMonthReportDays, true, reportWeekdayNames());
    if (report == AttendanceReport::Hours)
        fillDayHeaders(tmpl, from, kHourReportDays, false, reportWeekdayNames());
    // The leave list keeps the template's own font; every other report gets the current language
    // font.
    if (report != AttendanceReport::LeaveList)
        applyLanguageFont(tmpl, core::FontSet.Name);
}

// The file written when missing, then opened in the editor.
void designTemplate(const QString &path, AttendanceReport report, const AttendanceReportSeams &seams, QWidget *parent)
{
    platform::report::TemplateError error;
    // Only a template that cannot be written stops the design. Any other load error still opens
    // the editor on the path.
    if (!platform::report::loadOrCreateTemplate(path, builtInReportTemplate(report), error)
        && error.kind == platform::report::TemplateError::Kind::CannotWrite) {
        core::ShowInfoBox(core::MsgCaption1, templateErrorText(error), 2);
        return;
    }
    if (seams.design)
        seams.design(path, parent);
    else
        editTemplateFile(path, parent);
}

std::vector<LegendClass> tableLeaveClasses()
{
    std::vector<LegendClass> classes;
    // Without a connected database, the legend gets no leave classes.
    if (!core::DM || !core::DM->connected())
        return classes;
    // An EngineError returns the classes gathered so far, which leaves the legend with its items
    // only.
    try {
        SqlAttendanceRepository repository(core::DM->ADOConnection1());
        for (const LeaveClassRow &row : repository.leaveClasses())
            classes.push_back({row.Classname, row.Showas});
    } catch (const EngineError &) {
        // The legend then lists the items alone.
    }
    return classes;
}

AttendanceReportContext statisticsContext(const core::MainFrame &window)
{
    const core::StatisticsBar bar = window.statisticsBar();
    // Leave classes are left empty; the command adds them only for the day-symbol preview.
    AttendanceReportContext context;
    context.from = bar.from->date();
    context.to = bar.to->date();
    context.operatorName = core::LoginUser.OPName;
    context.rules = personnel::StatRules;
    return context;
}

// Pops a command's menu up under the command's ribbon button (at the mouse when no button shows).
void dropDownMenu(QAction &command)
{
    QMenu *menu = command.menu();
    // A menu is shown only for an enabled, visible command that has one.
    if (!menu || !command.isEnabled() || !command.isVisible())
        return;
    for (QObject *object : command.associatedObjects())
        if (auto *button = qobject_cast<QToolButton *>(object); button && button->isVisible()) {
            // Opens below the first visible tool button tied to the command, aligned with its left
            // edge.
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            return;
        }
    menu->popup(QCursor::pos());
}

// name refers to a command name constant; the array holding these only lives while the bindings
// are built.
struct ReportCommand {
    const QString &name;
    AttendanceReport report;
};

} // namespace

bool monthReportsAllowed(const QDate &from, const QDate &to)
{
    // Day numbers are used so the check follows the engine's own day counting.
    return !isLongRange(dayFromDate(from), dayFromDate(to)); // the engine's rule of a long period
}

bool runAttendanceReport(AttendanceReport report, const ReportDataSource &rows, const AttendanceReportContext &context,
                         const AttendanceReportSeams &seams, QWidget *parent, bool design)
{
    const QString file = reportTemplateFile(report);
    const QString path = file.isEmpty() ? QString() : platform::appFile(file);
    // With no template file, design falls through to a preview from the built-in template. Design
    // always returns false.
    if (design && !path.isEmpty()) {
        designTemplate(path, report, seams, parent);
        return false;
    }
    TemplateReportRequest request;
    request.path = path;
    request.builtIn = builtInReportTemplate(report);
    request.data = &rows;
    request.values = reportValues(report, rows, context).callback();
    request.adjust = [report, from = context.from](ReportTemplate &tmpl) { adjustTemplate(report, from, tmpl); };
    request.jobs = seams.jobs;
    request.caption = reportTitle(report);
    // The preview goes through the seam when one is set; otherwise a modal preview dialog uses the
    // seam's file chooser.
    return previewTemplateReport(request, parent, [seams, parent](platform::report::PreparedReport prepared) {
        if (seams.showPreview) {
            seams.showPreview(std::move(prepared), parent);
            return;
        }
        TFrmReportPreview preview(std::move(prepared), parent);
        preview.setFileChooser(seams.chooseExportFile);
        preview.exec();
    });
}

std::unique_ptr<ReportDataSource> attendanceReportRows(AttendanceReport report, CalcTables &tables)
{
    using platform::report::MemTableSource;
    // The leave list has no result table; it returns null, and its rows come in through
    // previewLeaveListReport.
    switch (report) {
    case AttendanceReport::Record: return std::make_unique<MemTableSource>(tables.MemRecord2);
    case AttendanceReport::DayRecord: return std::make_unique<MemTableSource>(tables.MemRec2);
    case AttendanceReport::DaySymbols: return std::make_unique<MemTableSource>(tables.MemDay);
    case AttendanceReport::DayDetail: return std::make_unique<MemTableSource>(tables.MemDayList2);
    case AttendanceReport::Statistics: return std::make_unique<MemTableSource>(tables.MemStat);
    case AttendanceReport::Absence: return std::make_unique<MemTableSource>(tables.MemAbnor);
    case AttendanceReport::Exceptions: return std::make_unique<ExceptionShiftsSource>(tables.MemUClass);
    case AttendanceReport::Hours: return std::make_unique<MemTableSource>(tables.MemDayHour);
    case AttendanceReport::LeaveList: break;
    }
    return nullptr;
}

bool previewLeaveListReport(const ReportDataSource &rows, const QDate &from, const QDate &to, QWidget *parent,
                            const AttendanceReportSeams &seams)
{
    // Rules and leave classes stay empty; the leave list uses neither.
    AttendanceReportContext context;
    context.from = from;
    context.to = to;
    context.operatorName = core::LoginUser.OPName;
    return runAttendanceReport(AttendanceReport::LeaveList, rows, context, seams, parent);
}

void InstallAttendanceReports(core::MainFrame &window, CalcTables &tables, const AttendanceReportSeams &seams)
{
    const ReportCommand commands[] = {
        {cmd::R_Record, AttendanceReport::Record},         {cmd::R_DayRecord, AttendanceReport::DayRecord},
        {cmd::R_DayReport, AttendanceReport::DaySymbols},  {cmd::R_DayReport2, AttendanceReport::DayDetail},
        {cmd::R_HourReport, AttendanceReport::Hours},      {cmd::R_StatReport, AttendanceReport::Statistics},
        {cmd::R_OtherReport2, AttendanceReport::Exceptions}, {cmd::R_OtherReport, AttendanceReport::Absence},
    };
    std::vector<core::CommandBinding> bindings;
    // A switch: its check state is the mode. The menu drops down again for the report to choose,
    // once the menu that held the switch has closed.
    bindings.push_back({cmd::dxbrbtn3,
                        [&window] {
                            QAction *menu = window.command(cmd::S_Report);
                            // Deferred to the event loop, so the menu opens again only after the
                            // menu that held the switch has closed.
                            QTimer::singleShot(0, menu, [menu] { dropDownMenu(*menu); });
                        },
                        core::CommandRight::Free});
    for (const ReportCommand &command : commands) {
        const AttendanceReport report = command.report;
        bindings.push_back({command.name,
                            [&window, &tables, seams, report] {
                                // The right is checked on every use, even though the binding
                                // itself is marked free.
                                if (!core::CheckRight(cmd::S_Report) || !core::DM)
                                    return;
                                QAction *designSwitch = window.command(cmd::dxbrbtn3);
                                const bool design = designSwitch->isChecked();
                                // The switch is cleared on each use, so only one report is
                                // designed and the next pick previews.
                                designSwitch->setChecked(false);
                                AttendanceReportContext context = statisticsContext(window);
                                if (report == AttendanceReport::DaySymbols && !design)
                                    context.leaveClasses = seams.leaveClasses ? seams.leaveClasses() : tableLeaveClasses();
                                const std::unique_ptr<ReportDataSource> rows = attendanceReportRows(report, tables);
                                // None of the commands is the leave list, so rows is never null
                                // here.
                                runAttendanceReport(report, *rows, context, seams, window.frameWidget(), design);
                            },
                            core::CommandRight::Free});
    }
    window.bindCommands(std::move(bindings));

    // The month reports follow the period whenever a run or a reload enables the report menu.
    QAction *menu = window.command(cmd::S_Report);
    // changed fires on any change to the action, and only the enabled state leads to a new check.
    QObject::connect(menu, &QAction::changed, window.frameWidget(), [&window, menu] {
        if (!menu->isEnabled())
            return;
        const core::StatisticsBar bar = window.statisticsBar();
        const bool allowed = monthReportsAllowed(bar.from->date(), bar.to->date());
        // For a long period all three are disabled; every other report stays enabled.
        for (const QString &name : {cmd::R_DayReport, cmd::R_DayReport2, cmd::R_HourReport})
            window.command(name)->setEnabled(allowed);
    });
    menu->setEnabled(false); // until a run or reload has filled the result tables
}

} // namespace attendance
