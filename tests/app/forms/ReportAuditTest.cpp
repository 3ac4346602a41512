// The report half of the screen audit: every shipped report template laid out as its command lays
// it out (its file in the program folder, the language's font, day headers, texts), over the
// audit's month and one more row of widest values, in English and in Chinese; a text its box cuts
// is a finding (ReportChecks), and the known lists beside ScreenAuditTest hold none.

#include "AuditData.h"
#include "AuditFindings.h"
#include "WiredProgram.h"

#include "attendance/engine/EngineData.h"
#include "attendance/engine/MemoryTables.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/forms/report/AttendanceReports.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/language/FontSet.h"
#include "core/operators/LoginUser.h"
#include "personnel/params/AttParams.h"
#include "platform/memtable/MemTable.h"
#include "platform/report/TextMeasure.h"
#include "support/forms/ReportChecks.h"

#include <QApplication>
#include <QDateEdit>
#include <gtest/gtest.h>

namespace {

using namespace testsupport::screen;
using attendance::AttendanceReport;

// Searches the program's memory tables in order for an exact name match and returns nullptr when
// none has that name.
platform::AbstractMemTable *memoryTable(apptest::WiredProgram &program, const QString &name)
{
    for (platform::AbstractMemTable *table : program.memoryTables())
        if (table->name() == name)
            return table;
    return nullptr;
}

// The rows the report's command prints: its result table, the exception shifts, or for the leave
// list (printed from the leave page) its fields without rows.
std::unique_ptr<platform::report::ReportDataSource> reportRows(apptest::WiredProgram &program, AttendanceReport report)
{
    using platform::report::MemTableSource;
    // Each named case wraps its memory table in a MemTableSource; a missing table is recorded as a
    // failed expectation, with the table's name in the message.
    const auto table = [&program](const char *name) {
        platform::AbstractMemTable *t = memoryTable(program, QLatin1String(name));
        EXPECT_TRUE(t) << name;
        return std::make_unique<MemTableSource>(*t);
    };
    switch (report) {
    case AttendanceReport::Record: return table("MemRecord2");
    case AttendanceReport::DayRecord: return table("MemRec2");
    case AttendanceReport::DaySymbols: return table("MemDay");
    case AttendanceReport::DayDetail: return table("MemDayList2");
    case AttendanceReport::Statistics: return table("MemStat");
    case AttendanceReport::Absence: return table("MemAbnor");
    case AttendanceReport::Hours: return table("MemDayHour");
    // The exception shifts are read through their own source over MemUClass; the cast to a
    // reference throws std::bad_cast if that table is of another type.
    case AttendanceReport::Exceptions:
        return std::make_unique<attendance::ExceptionShiftsSource>(
            dynamic_cast<attendance::TMemUClass &>(*memoryTable(program, QStringLiteral("MemUClass"))));
    // The leave list leaves the switch and falls through to the source below, which has fields but
    // no rows, so only the widest row is laid out for it.
    case AttendanceReport::LeaveList: break;
    }
    return std::make_unique<attendance::RowsSource>(QStringList{QStringLiteral("Name"), QStringLiteral("Usercode"),
                                                                QStringLiteral("BeginTime"), QStringLiteral("EndTime"),
                                                                QStringLiteral("LeaveType"), QStringLiteral("Whys")},
                                                    std::vector<QVariantList>{});
}

// Collects the leave classes as class name and display name pairs, in the order the repository
// returns them, over the data module's shared connection.
std::vector<attendance::LegendClass> leaveClasses()
{
    std::vector<attendance::LegendClass> classes;
    attendance::SqlAttendanceRepository repository(core::DM->ADOConnection1());
    for (const attendance::LeaveClassRow &row : repository.leaveClasses())
        classes.push_back({row.Classname, row.Showas});
    return classes;
}

// Each instance runs the whole audit once, for the language it is given.
class ReportAudit : public ::testing::TestWithParam<Language> {};

TEST_P(ReportAudit, ShowsEveryReportTextWholeInItsBox)
{
    const Language language = GetParam();
    apptest::WiredProgram program({.language = apptest::languageName(language)});
    // Later steps read the window, the tables and the data module, so a program that fails to
    // start or fill ends the test here.
    ASSERT_TRUE(program.start());
    apptest::AuditData data;
    ASSERT_TRUE(data.fill(program));

    const platform::report::FontMetricsMeasurer measurer;
    std::vector<platform::report::ReportTemplate> templates;
    // Templates are kept in the order of allAttendanceReports, and the loop below pairs them again
    // by index, so both must keep that order; the leave list keeps its own font.
    for (AttendanceReport report : attendance::allAttendanceReports()) {
        templates.push_back(attendance::makeReportTemplate(report));
        if (report != AttendanceReport::LeaveList)
            attendance::applyLanguageFont(templates.back(), core::FontSet.Name);
    }
    // The widest values: the longest name, a two-digit day and full times; the leave list takes
    // its times as the leave page gives them.
    const QChar letter = language == Language::English ? QLatin1Char('W') : QChar(0x56FD);
    // The name is fitted to the templates' columns with the same measurer the box check uses, so
    // the name and the check measure text the same way.
    const QString name = longestNameTheColumnsAllow(templates, letter, measurer);
    const QString day = QStringLiteral("2026-03-28"), time = QStringLiteral("23:58");
    // Appending ":58" to the time gives a full time with seconds, for example "23:58" becomes
    // "23:58:58".
    const QString dayAndTime = day + QLatin1Char(' ') + time + QStringLiteral(":58");
    // Field names map to the values the extra row shows; both Uname and Name get the long name
    // because different reports use different field names for it.
    QHash<QString, QVariant> widest = {
        {QStringLiteral("Uname"), name},
        {QStringLiteral("Name"), name},
        {QStringLiteral("Usercode"), QStringLiteral("3")},
        {QStringLiteral("udate"), day},
        {QStringLiteral("checktime"), dayAndTime},
        {QStringLiteral("begintime"), dayAndTime},
        {QStringLiteral("endtime"), dayAndTime},
        {QStringLiteral("AOntime2"), time},
        {QStringLiteral("AOfftime2"), time},
    };
    // Each of the punch columns CheckTime1 to CheckTime4 gets the full time.
    for (int punch = 1; punch <= 4; ++punch)
        widest.insert(QStringLiteral("CheckTime%1").arg(punch), time);
    // The leave copy differs from the others only in its two time fields, which hold date-time
    // values instead of text.
    QHash<QString, QVariant> leaveWidest = widest;
    const QDateTime late(QDate(2026, 3, 28), QTime(23, 58, 58));
    leaveWidest.insert(QStringLiteral("begintime"), late);
    leaveWidest.insert(QStringLiteral("endtime"), late);

    core::TFrmMain &window = program.window();
    attendance::AttendanceReportContext context;
    // The printed period is taken from the statistics bar's from and to dates on the main window.
    context.from = window.statisticsBar().from->date();
    context.to = window.statisticsBar().to->date();
    context.operatorName = core::LoginUser.OPName;
    context.rules = personnel::StatRules;
    context.leaveClasses = leaveClasses();

    // The result pages fill the tables of the day reports as the operator opens them.
    for (int code = 0; code <= 4; ++code)
        window.showPage(core::PageSlot::Results, code);
    QApplication::processEvents();

    std::set<Finding> findings;
    QStringList laidOut;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const AttendanceReport report = attendance::allAttendanceReports().at(i);
        const std::unique_ptr<platform::report::ReportDataSource> rows = reportRows(program, report);
        ASSERT_TRUE(rows);
        // The wrapped source passes the report's own rows through and adds one more row of the
        // widest values.
        const WidestRowSource withWidest(*rows, report == AttendanceReport::LeaveList ? leaveWidest : widest);
        std::optional<platform::report::PreparedReport> prepared;
        attendance::AttendanceReportSeams seams;
        // The preview seam keeps the laid-out report instead of showing it; if the command never
        // calls it, prepared stays empty and the assertion below names the form.
        seams.showPreview = [&prepared](platform::report::PreparedReport shown, QWidget *) {
            prepared = std::move(shown);
        };
        // The form name is "frReport" plus the report's enum value, so value 3 gives "frReport3".
        const QString form = QStringLiteral("frReport%1").arg(int(report));
        attendance::runAttendanceReport(report, withWidest, context, seams, &window);
        ASSERT_TRUE(prepared) << qPrintable(form) << " was not laid out";
        laidOut << QStringLiteral("%1 (%2 rows, %3 pages)")
                       .arg(form)
                       .arg(withWidest.rowCount())
                       .arg(prepared->pages.size());
        // Findings go into a set, so the same finding reported twice counts only once.
        for (const Finding &finding : checkReportBoxes(*prepared, templates[i], form, measurer))
            findings.insert(finding);
    }
    std::printf("Reports laid out with the name %s:\n  %s\n", qPrintable(name),
                qPrintable(laidOut.join(QStringLiteral("\n  "))));
    // The findings gathered across all reports are checked against the known list for this
    // language.
    apptest::expectOnlyKnown(findings, language);
}

// The language name becomes the instance name, so each language's run can be told apart by name.
INSTANTIATE_TEST_SUITE_P(Program, ReportAudit, ::testing::Values(Language::English, Language::Chinese),
                         [](const auto &info) { return apptest::languageName(info.param).toStdString(); });

} // namespace
