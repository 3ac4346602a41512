// What the attendance pages show in each language, with the pages made before the language is
// known, as the program makes them: the records tab's lists, the analysis and statistics grids'
// headers, the data pages, the statuses, the report footer and the progress window's title, and the
// layout of the records tab, the forgotten-punch page and the reports at 1366x768.

#include "attendance/engine/CalcTables.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/data/DataPages.h"
#include "attendance/forms/records/RecordsPage.h"
#include "attendance/forms/report/AttendanceReports.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "attendance/forms/results/ResultPages.h"
#include "attendance/reports/AttendanceReportCatalog.h"
#include "core/database/DataModule.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmInfo.h"
#include "core/forms/FrmMain.h"
#include "core/forms/FrmProcess.h"
#include "core/forms/Ribbon.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/params/AttParamLoaders.h"
#include "platform/report/TextMeasure.h"
#include "support/ChildLookup.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "terminals/params/StatusList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::child;
using platform::report::PreparedReport;

// Looks at each UTF-16 code unit and reports true on the first one from U+2E80 to U+9FFF, the
// Unicode range of CJK radicals, punctuation, kana and unified ideographs. "休息时间" gives true and
// "Tab" gives false. Empty text gives false. Characters outside the Basic Multilingual Plane come
// as surrogate pairs, which lie above U+9FFF, so they are not counted.
bool hasChinese(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF)
            return true;
    return false;
}

// Reads each horizontal header's display text in model column order, not in the order the header
// shows after columns are moved. A model with no columns gives an empty list.
QStringList headers(const QTableView *grid)
{
    QStringList texts;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        texts << grid->model()->headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Item texts in index order, so a test can compare the whole list or pick an index, as the
// separator test does with index 6.
QStringList items(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// What a person reads on a page: labels, buttons, check and radio boxes, group titles, grid headers.
QStringList pageTexts(const QWidget *page)
{
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    // Skips buttons whose object name starts with "qt_", which Qt gives the buttons it builds
    // inside its own compound widgets. Only the page's own buttons are checked.
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
        if (!button->objectName().startsWith(QLatin1String("qt_")))
            texts << button->text();
    for (const QGroupBox *group : page->findChildren<QGroupBox *>())
        texts << group->title();
    // Each grid's headers are added to the same flat list, so a Chinese caption in any column of
    // any grid on the page fails the check.
    for (const QTableView *grid : page->findChildren<QTableView *>())
        texts << headers(grid);
    return texts;
}

// Each test calls start() first. It fixes the language, installs every attendance page, starts the
// window, inserts one person with a shift and four punches, and sets the date ranges. TearDown
// stops the job runner before the base class removes the window.
class AttendanceScreenTextsTest : public testsupport::MainWindowTest {
protected:
    void start(const char *language)
    {
        // Written before startUp, so the window reads the language while it starts, after the
        // pages below have been built.
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QString::fromLatin1(language));
        // The startup hooks load the terminal status table and the base parameters, whose texts
        // are shown as statuses and captions.
        startupHooks().loadStatusTable = [] { terminals::LoadStatusTable(); };
        startupHooks().loadBasePara = [] { personnel::LoadBasePara(); };
        // The pages are made before the window knows its language, as the program makes them.
        personnel::MainDeptTrees &trees = personnel::InstallDeptTrees(*window);
        attendance::GridLayouts &layouts = attendance::InstallGridLayouts(*window);
        // The statistics command and the result pages share the same department trees, grid
        // layouts, calculation tables and progress window.
        attendance::InstallStatisticsCommand(*window, jobs, calc, {.deptTrees = &trees, .gridLayouts = &layouts});
        attendance::InstallResultPages(*window, jobs, calc, &trees, &layouts);
        // The previews are kept, with whether the progress window still showed when they came.
        const auto preview = [this](PreparedReport report, QWidget *) {
            // FrmProcess is checked for null first, because no progress form may exist when the
            // preview arrives. The flag records whether the progress window was still visible at
            // that moment.
            progressShownWithReport = core::FrmProcess && core::FrmProcess->isVisible();
            previewed.push_back(std::move(report));
        };
        attendance::InstallGridReports(*window, {.showPreview = preview, .jobs = &jobs});
        attendance::InstallAttendanceReports(*window, calc, {.showPreview = preview, .jobs = &jobs});
        attendance::InstallRecordsPage(*window, trees);
        attendance::InstallDataPages(*window, trees);
        ASSERT_NO_FATAL_FAILURE(startUp());
        // Confirms the ini value reached the running window, so the tests below really run in the
        // requested language.
        ASSERT_EQ(currentLanguage(), QString::fromLatin1(language));
        // The operator sees departments 0 and 1. Person 7 is in department 1, so the statistics
        // and the record search include them.
        LoginUser.DeptList = QStringLiteral("0,1");
        LoginUser.OPName = QStringLiteral("ADMIN");
        // Person 7 has a 09:00–18:00 timetable on schedule days 1 and 2, and a shift from 2024 to
        // 2099. There are in and out punches on 2026-03-02 (in at 09:30, after the 09:00 start)
        // and on 2026-03-03.
        for (const char *sql : {
                 "Insert into Userinfo (Userid, Name, Deptid, ClassFlag) values ('7', 'Seven', 1, 1)",
                 "Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
                 "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
                 "(1, 'Day', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 0, 0, 1, 480, 1, 1)",
                 "Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Week', 1, 1)",
                 "Insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('7', 1, '2024-01-01', '2099-12-31')",
                 "Insert into Schtime (Schid, BeginDay, Timeid) values (1, 1, 1), (1, 2, 1)",
                 "Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values "
                 "('7', '2026-03-02 09:30:00', 0, 1), ('7', '2026-03-02 18:00:00', 1, 1), "
                 "('7', '2026-03-03 08:55:00', 0, 1), ('7', '2026-03-03 18:05:00', 1, 1)",
             }) {
            QSqlQuery q(DM->ADOConnection1());
            // A failing insert stops start() and prints the SQL that failed.
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        }
        // The loaders run again now that the inserted rows exist.
        personnel::LoadBasePara();
        terminals::LoadStatusTable();
        // The statistics cover exactly the two days with punches. The records range spans the
        // whole month, so a search there lists all four punches.
        window->statisticsBar().from->setDate(QDate(2026, 3, 2));
        window->statisticsBar().to->setDate(QDate(2026, 3, 3));
        window->recordsBar().from->setDate(QDate(2026, 3, 1));
        window->recordsBar().to->setDate(QDate(2026, 3, 31));
    }
    // The runner is given up to 10 seconds to finish any job before the window and its pages are
    // destroyed under it.
    void TearDown() override
    {
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }
    // The spy exists before the command is triggered, so the runner's finished signal is caught.
    // If no job ends within 20 seconds, the failure names the command.
    void waitFor(const QString &command)
    {
        QSignalSpy finished(&runner, &JobRunner::finished);
        window->command(command)->trigger();
        ASSERT_TRUE(finished.wait(20000)) << command.toStdString();
    }
    // S_Check asks for confirmation first. The queued answer "yes" lets the statistics run without
    // a dialog.
    void runStatistics()
    {
        ui.setNextAnswer(true);
        waitFor(QStringLiteral("S_Check"));
    }
    // Triggers the ribbon command, which switches the data tab to its page, then finds the page by
    // its object name anywhere under the window.
    QWidget *dataPage(const char *command, const char *page)
    {
        window->command(QString::fromLatin1(command))->trigger();
        return child<QWidget>(*window, page);
    }

    attendance::CalcTables calc;
    JobRunner runner;
    // The progress window is built on the runner, so the runner is declared before it and outlives
    // it.
    JobProgressWindow jobs{runner};
    std::vector<PreparedReport> previewed;
    // Starts true, so a check for a closed progress window fails unless a preview actually arrived
    // and set it.
    bool progressShownWithReport = true;
};

struct DataPageOpener {
    const char *command;
    const char *page;
};
// Pairs each data-tab command with the object name of the page it opens. The English test opens
// each one in turn and scans its texts.
const DataPageOpener kDataPages[] = {
    {"S_ForgetAtt", "ForgottenPunchPage"}, {"S_GroupAtt", "CollectivePage"},   {"S_ExportRecord", "TextExportPage"},
    {"S_DeleteDB", "CleanupPage"},         {"S_ManagerLog", "OperationLogPage"}, {"S_ModifyLog", "EditLogPage"},
};

TEST_F(AttendanceScreenTextsTest, InEnglishTheAttendancePagesShowNoChinese)
{
    start("English");
    runStatistics();
    const RecordsBar bar = window->recordsBar();
    const RecordExportItems exportItems = window->recordExportItems();
    // Covers the record-flag and person filters and the export's format and field lists, across
    // every item, not only the current one.
    for (const QComboBox *combo : {bar.recordFlag, bar.person, exportItems.format, exportItems.fields})
        for (const QString &text : items(combo))
            EXPECT_FALSE(hasChinese(text)) << combo->objectName().toStdString() << ": " << text.toStdString();
    EXPECT_EQ(bar.recordFlag->itemText(0), QStringLiteral("All"));
    EXPECT_EQ(exportItems.format->itemText(0), QStringLiteral("Text file (*.txt)"));
    EXPECT_EQ(exportItems.fields->itemText(0), QStringLiteral("User ID"));

    // Three analysis grids and the statistics grid. Their headers are read after runStatistics,
    // once the grids hold data.
    for (const char *grid : {"cxGridDBTableView1", "cxGridDBTableView2", "cxGridDBTableView3", "cxGrid4"})
        for (const QString &text : headers(child<QTableView>(*window, grid)))
            EXPECT_FALSE(hasChinese(text)) << grid << ": " << text.toStdString();
    EXPECT_EQ(headers(child<QTableView>(*window, "cxGridDBTableView1")).first(), QStringLiteral("Serial No."));

    for (const DataPageOpener &opener : kDataPages) {
        QWidget *page = dataPage(opener.command, opener.page);
        ASSERT_NE(page, nullptr);
        for (const QString &text : pageTexts(page))
            EXPECT_FALSE(hasChinese(text)) << opener.page << ": " << text.toStdString();
    }
    // RB6 is a radio box with its own caption, checked directly so that a blank text cannot pass
    // the scan above.
    EXPECT_EQ(child<QAbstractButton>(*window, "RB6")->text(), QStringLiteral("Punches from")) << "the radio box has a text";

    // The month detail's progress window takes the report's English title.
    waitFor(QStringLiteral("R_DayReport2"));
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Monthly Attendance Detail"));
}

// The statistics grid shows the captions of its columns in each language: no field names, and
// neither the row number nor the text id.
TEST_F(AttendanceScreenTextsTest, TheStatisticsGridIsCaptionedInEachLanguage)
{
    start("English");
    runStatistics();
    auto *grid = child<QTableView>(*window, "cxGrid4");
    QStringList shown = headers(grid);
    // At least 22 columns, because the twenty-second column (index 21) is compared below.
    ASSERT_GE(shown.size(), 22);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"Department", "Code", "User ID", "Name"}));
    // Only the prefix is compared for the first column after the four person columns.
    EXPECT_TRUE(shown.at(4).startsWith(QStringLiteral("Normal ["))) << shown.at(4).toStdString();
    EXPECT_EQ(shown.at(21), QStringLiteral("Attendance rate (%)"));
    // Raw field names, none of which may appear as a caption.
    for (const char *field : {"Lsh", "Udept", "Ucode", "Uid", "Uname", "UidS", "Latetime", "Attrate"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(field))) << field;
    EXPECT_TRUE(shown.contains(QStringLiteral("Day"))) << "the period's column";

    // The language changes while the grid already shows data, so the same grid's headers must be
    // replaced in place.
    ChangeLanguage(window->attIni(), QStringLiteral("Chinese"));
    window->ApplyLanguage();
    shown = headers(grid);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"部门", "人员编号", "考勤号", "姓名"}));
    EXPECT_EQ(headers(child<QTableView>(*window, "cxGridDBTableView2")).at(26), QStringLiteral("休息时间"));

    // A reload shows the same captions.
    ui.setNextAnswer(true);
    waitFor(QStringLiteral("S_SaveResult"));
    ui.setNextAnswer(true);
    waitFor(QStringLiteral("S_Select"));
    EXPECT_EQ(headers(grid), shown);
}

TEST_F(AttendanceScreenTextsTest, InChineseTheAttendancePagesShowNoEnglishStatusesOrFieldNames)
{
    start("Chinese");
    runStatistics();
    auto *records = window->recordsGrid();
    // Column 12 of the records grid, expected with its Chinese caption.
    EXPECT_EQ(records->model()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("验证方式编码"));
    // The last item of the record-flag filter, the invalid-records choice.
    EXPECT_EQ(window->recordsBar().recordFlag->itemText(window->recordsBar().recordFlag->count() - 1),
              QStringLiteral("无效记录"));
    window->command(QStringLiteral("S_Search"))->trigger();
    // The month-wide range finds all four punches of person 7.
    ASSERT_EQ(records->model()->rowCount(), 4);
    QStringList statuses;
    // Column 5 of the first two rows holds the status of the 2026-03-02 in and out punches, shown
    // translated.
    for (int row = 0; row < 2; ++row)
        statuses << records->model()->index(row, 5).data().toString();
    EXPECT_EQ(statuses, (QStringList{"上班签到", "下班签退"}));
    // Only the display is translated. The loaded status table keeps its stored English name.
    EXPECT_EQ(terminals::StatusList[0].StatusText, QStringLiteral("In")) << "the stored name stays";

    auto *analysis = child<QTableView>(*window, "cxGridDBTableView1");
    QStringList analysed;
    // Column 6 of the analysis grid must show the translated status for every row.
    for (int row = 0; row < analysis->model()->rowCount(); ++row)
        analysed << analysis->model()->index(row, 6).data().toString();
    EXPECT_TRUE(analysed.contains(QStringLiteral("上班签到"))) << analysed.join(',').toStdString();
    EXPECT_FALSE(analysed.contains(QStringLiteral("In")));

    dataPage("S_ForgetAtt", "ForgottenPunchPage");
    // The forgotten-punch page's status list comes out translated as well.
    EXPECT_EQ(items(child<QComboBox>(*window, "U_Type2")), (QStringList{"上班签到", "下班签退"}));
}

// The export separator names the tab and the blank in each language; the choice is its index, so it
// stays what the export writes.
TEST_F(AttendanceScreenTextsTest, TheSeparatorsTabAndBlankAreNamedInEachLanguage)
{
    start("Chinese");
    QComboBox *separator = window->recordExportItems().separator;
    EXPECT_EQ(items(separator), (QStringList{",", ";", "_", "/", "-", "制表符", "空格"}));
    // Index 6 is the blank. Translating the items must not move the choice, because the export
    // uses the index.
    separator->setCurrentIndex(6);
    ChangeLanguage(window->attIni(), QStringLiteral("English"));
    window->ApplyLanguage();
    EXPECT_EQ(items(separator).mid(5), (QStringList{"Tab", "Space"}));
    EXPECT_EQ(separator->currentIndex(), 6);
}

// The report footer line is the program's, in each language.
TEST_F(AttendanceScreenTextsTest, ReportsPrintTheFooterLine)
{
    start("English");
    runStatistics();
    for (const char *language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        ChangeLanguage(window->attIni(), QString::fromLatin1(language));
        window->ApplyLanguage();
        previewed.clear();
        waitFor(QStringLiteral("R_StatReport"));
        ASSERT_EQ(previewed.size(), 1u);
        // The default is empty, so a missing language entry fails the next assertion instead of
        // matching an empty text.
        const QString footer = GetLangText(QStringLiteral("ReportSource"), QStringLiteral("Cell9"), QString());
        ASSERT_FALSE(footer.isEmpty()) << "the language file holds the footer line";
        bool printed = false;
        // Only the first page is searched for the footer line.
        for (const auto &text : previewed.front().pages.front().texts)
            printed = printed || text.text == footer;
        EXPECT_TRUE(printed) << footer.toStdString();
    }
}

// The progress window "making the report" closes when the preview comes, and when the report fails.
TEST_F(AttendanceScreenTextsTest, TheProgressWindowClosesWhenTheReportIsShownOrFails)
{
    start("English");
    runStatistics();
    // Real forms replace the scripted operator UI, so FrmProcess exists and can be shown. The
    // scripted one is restored at the end.
    FormsOperatorUi forms(window.get());
    setOperatorUi(&forms);
    waitFor(QStringLiteral("R_StatReport"));
    ASSERT_EQ(previewed.size(), 1u);
    EXPECT_FALSE(progressShownWithReport) << "closed before the preview";
    EXPECT_FALSE(FrmProcess->isVisible());

    // A grid's print preview too.
    window->showPage(PageSlot::Results, 0);
    progressShownWithReport = true;
    waitFor(QStringLiteral("R_CurrentReport"));
    ASSERT_EQ(previewed.size(), 2u);
    EXPECT_FALSE(progressShownWithReport);
    EXPECT_FALSE(FrmProcess->isVisible());

    // A template naming a field nobody knows: the message comes with the progress window closed.
    QFile file(folder.file(QStringLiteral("Reports/frReport5.frf")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray edited = file.readAll();
    file.close();
    edited.replace("[Cell100]", "[NoSuchField]");
    folder.writeFile(QStringLiteral("Reports/frReport5.frf"), edited);
    bool progressShownWithMessage = true;
    // Runs when a TFrmInfo box appears. It notes whether the progress window was still visible,
    // then closes the box so the job can end.
    const auto told = testsupport::whenShown<TFrmInfo>([&progressShownWithMessage](TFrmInfo *box) { // checked, then closed
        progressShownWithMessage = FrmProcess->isVisible();
        box->close();
    });
    waitFor(QStringLiteral("R_StatReport"));
    // The failed report adds no preview, so the count stays at the two from before.
    EXPECT_EQ(previewed.size(), 2u) << "no preview of a failed report";
    EXPECT_TRUE(*told);
    EXPECT_FALSE(progressShownWithMessage);
    EXPECT_FALSE(FrmProcess->isVisible());
    setOperatorUi(&ui);
}

// At 1366x768 the records tab's date format is shown whole, the forgotten-punch fields keep their
// width, and the reports' headings and labels fit their boxes without a word broken apart.
TEST_F(AttendanceScreenTextsTest, LayoutAt1366x768)
{
    start("English");
    runStatistics();
    // The window is shown at 1366x768, so layouts give widgets their real widths before they are
    // measured.
    window->resize(1366, 768);
    window->show();
    // Switches the ribbon to the tab that carries the record export controls.
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab4")));
    QComboBox *dateFormat = window->recordExportItems().dateFormat;
    for (const QString &format : items(dateFormat)) {
        dateFormat->setCurrentText(format);
        // The edit must be at least the format's text width plus 4 pixels for each format offered.
        EXPECT_GE(dateFormat->lineEdit()->width(), dateFormat->fontMetrics().horizontalAdvance(format) + 4)
            << format.toStdString();
    }

    QWidget *page = dataPage("S_ForgetAtt", "ForgottenPunchPage");
    for (const char *field : {"U_Dept2", "U_Code2", "U_Type2", "U_workcode2", "U_date2"}) {
        auto *widget = child<QWidget>(*page, field);
        // Each field stays under half the screen width (683 px) and still gets at least its
        // minimum size hint.
        EXPECT_LT(widget->width(), 1366 / 2) << field;
        EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << field;
    }

    // Measures text widths in millimetres in the report's own fonts.
    platform::report::FontMetricsMeasurer measurer;
    const QString commands[] = {"R_Record", "R_DayRecord", "R_DayReport", "R_DayReport2", "R_HourReport",
                                "R_StatReport", "R_OtherReport2", "R_OtherReport"};
    for (const QString &command : commands) {
        previewed.clear();
        waitFor(command);
        ASSERT_EQ(previewed.size(), 1u) << command.toStdString() << ui.infoMessages().join('\n').toStdString();
        // The report's own texts (headings and labels) in English.
        QStringList texts;
        // Collects the language texts of every catalog entry bound to this command. These are the
        // headings and labels the check below is limited to.
        for (const attendance::AttendanceReport report : attendance::allAttendanceReports()) {
            const attendance::AttendanceReportInfo &info = attendance::attendanceReportInfo(report);
            if (command != QLatin1String(info.command))
                continue;
            for (const attendance::ReportTextKey &key : info.texts)
                texts << GetLangText(QString::fromLatin1(info.section), QString::fromLatin1(key.key), QString());
        }
        const PreparedReport &report = previewed.front();
        for (const auto &text : report.pages.front().texts) {
            // A printed text may have been wrapped into lines. Joined with a space it matches a
            // heading wrapped at spaces; joined with nothing it matches one broken inside a word.
            // Texts matching neither are data and are skipped.
            const QStringList lines = text.text.split(QLatin1Char('\n'));
            const QString whole = lines.join(QLatin1Char(' '));
            if (!texts.contains(whole) && !texts.contains(lines.join(QString())))
                continue;
            // For example, "Attendance\nrate" joins back with a space and passes. "Attendan\nce
            // rate" only matches when joined with nothing, so it fails as a broken word.
            EXPECT_TRUE(lines.size() == 1 || texts.contains(whole))
                << command.toStdString() << ": a word broken in " << lines.join(QLatin1Char('|')).toStdString();
            // The text's font index chooses the font from the report's font table.
            const auto &font = report.fonts[std::size_t(text.font)];
            for (const QString &line : lines)
                EXPECT_LE(measurer.widthMm(line, font), text.rect.width() - 2 * platform::report::kTextInset + 0.01)
                    << command.toStdString() << ": \"" << line.toStdString() << "\" is cut";
        }
    }
}

} // namespace
