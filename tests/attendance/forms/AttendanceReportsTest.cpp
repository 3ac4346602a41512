// The report menu's reports from the main window: a statistics run enables the menu, a report is
// previewed and saved as PDF from its template file (written from the built-in template once, an
// edited or damaged file handled), the design switch drops the menu down again and opens the editor
// instead, and the month reports follow the period.

#include "attendance/forms/report/AttendanceReports.h"
#include "attendance/StatScenario.h"
#include "attendance/engine/CalcTables.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/report/FrmReportDesigner.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "attendance/forms/report/ReportPagesView.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/jobs/JobProgress.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/params/AttParamLoaders.h"
#include "platform/report/TemplateFile.h"
#include "platform/spreadsheet/SheetReader.h"
#include "support/OfficeReader.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "terminals/params/StatusList.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace core;
using platform::report::PreparedReport;

// The main window is started with the status and base parameter loaders, and ADMIN is logged in
// over departments 0 and 1. Two people are added and the period is set to March 2026. The
// statistics command, grid reports and attendance reports are then installed through seams. The
// preview seam counts each preview, lets a test look inside it, and saves it as a numbered PDF.
// The design seam only records the template path, unless standInEditor() is overridden to return
// false.
class AttendanceReportsTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startupHooks().loadStatusTable = [] { terminals::LoadStatusTable(); };
        startupHooks().loadBasePara = [] { personnel::LoadBasePara(); };
        ASSERT_NO_FATAL_FAILURE(startUp());
        LoginUser.DeptList = QStringLiteral("0,1");
        LoginUser.OPName = QStringLiteral("ADMIN");
        for (const char *row : {"('1', 'One', 1)", "('2', 'Two', 1)"})
            ASSERT_NO_FATAL_FAILURE(
                exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ") + QLatin1String(row)));
        window->statisticsBar().from->setDate(QDate(2026, 3, 1));
        window->statisticsBar().to->setDate(QDate(2026, 3, 31));

        attendance::InstallStatisticsCommand(*window, jobs, calc);
        attendance::InstallGridReports(*window);
        attendance::AttendanceReportSeams seams;
        // The chooser answers with savedPdf() minus its four characters ".pdf". The checks then
        // read savedPdf(), so the saved file is expected under that full name.
        seams.showPreview = [this](PreparedReport report, QWidget *parent) {
            // The preview as the operator gets it, saving as PDF.
            attendance::TFrmReportPreview preview(std::move(report), parent);
            // previews is counted before the save, so the first preview writes saved1.pdf, the
            // second saved2.pdf, and so on.
            ++previews;
            if (inPreview)
                inPreview(preview);
            preview.setFileChooser([this](QWidget *, const QString &) { return savedPdf().chopped(4); });
            preview.savePdf();
        };
        if (standInEditor())
            seams.design = [this](const QString &path, QWidget *) { designed << path; };
        attendance::InstallAttendanceReports(*window, calc, seams);
    }
    virtual bool standInEditor() const { return true; }
    void TearDown() override
    {
        // Waits up to 10000 ms for running jobs before the window and its pages are torn down.
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }
    // The next question is answered yes, then the statistics command is triggered, and the method
    // waits up to 20 s for the runner's finished signal.
    void runStatistics()
    {
        ui.setNextAnswer(true);
        QSignalSpy finished(&runner, &JobRunner::finished);
        window->command(attendance::cmd::S_Check)->trigger();
        ASSERT_TRUE(finished.wait(20000));
    }
    // The PDF of the last preview.
    QString savedPdf() const { return folder.file(QStringLiteral("saved%1.pdf").arg(previews)); }
    // An unreadable or absent file gives an empty array, so a comparison with a built-in template
    // fails.
    QByteArray fileBytes(const QString &relative)
    {
        QFile f(folder.file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    attendance::CalcTables calc; // before the window's pages are made, after them gone
    JobRunner runner;
    JobProgressWindow jobs{runner};
    int previews = 0;
    std::function<void(attendance::TFrmReportPreview &)> inPreview; // before it saves the PDF
    QStringList designed;
};

// Report and export stay disabled until a run has results. The first statistics report writes
// Reports/frReport5.frf byte for byte from the built-in template. Its PDF is 792 pt wide, Letter
// landscape, and names both people, the operator and the period. The PDF checks run only where
// Poppler is available.
TEST_F(AttendanceReportsTest, AStatisticsRunLeadsToTheStatisticsReportSavedAsPdf)
{
    for (const QString &name : {attendance::cmd::S_Report, attendance::cmd::S_ExportData})
        EXPECT_FALSE(window->command(name)->isEnabled()) << name.toStdString() << ": no results yet";
    runStatistics();
    EXPECT_TRUE(window->command(attendance::cmd::S_Report)->isEnabled());
    EXPECT_TRUE(window->command(attendance::cmd::S_ExportData)->isEnabled());
    EXPECT_TRUE(window->command(attendance::cmd::R_DayReport)->isEnabled()) << "a 30-day difference";

    window->command(attendance::cmd::R_StatReport)->trigger();
    ASSERT_EQ(previews, 1);
    EXPECT_TRUE(ui.infos().empty()) << ui.infoMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/frReport5.frf")),
              attendance::builtInReportTemplate(attendance::AttendanceReport::Statistics));
    if (testsupport::popplerAvailable()) {
        QString error;
        const auto pdf = testsupport::readPdf(savedPdf(), error);
        ASSERT_TRUE(pdf.has_value()) << error.toStdString();
        EXPECT_NEAR(pdf->widthPt, 792, 1); // Letter, landscape
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("员工考勤统计总表")));
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("One")) && pdf->text.contains(QStringLiteral("Two")));
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("制表：ADMIN")));
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("2026-03-01 至 2026-03-31")));
    }

    // An edited template is used from then on.
    QByteArray edited = fileBytes(QStringLiteral("Reports/frReport5.frf"));
    edited.replace("[Cell100]", "Edited title");
    folder.writeFile(QStringLiteral("Reports/frReport5.frf"), edited);
    window->command(attendance::cmd::R_StatReport)->trigger();
    ASSERT_EQ(previews, 2);
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/frReport5.frf")), edited);
    if (testsupport::popplerAvailable()) {
        QString error;
        const auto pdf = testsupport::readPdf(savedPdf(), error);
        ASSERT_TRUE(pdf.has_value()) << error.toStdString();
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("Edited title")));
    }

    // The period grows beyond 30 days: the month reports are offered after the next run no more.
    window->statisticsBar().to->setDate(QDate(2026, 4, 1));
    runStatistics();
    for (const QString &name : {attendance::cmd::R_DayReport, attendance::cmd::R_DayReport2, attendance::cmd::R_HourReport})
        EXPECT_FALSE(window->command(name)->isEnabled()) << name.toStdString();
    EXPECT_TRUE(window->command(attendance::cmd::R_Record)->isEnabled());
}

// The summary report in each language: its headings break between words (the rate's heading never
// inside one) in the preview and the PDF, the Excel copy holds the rate's heading as written, and
// the preview counts one page and more in the language.
TEST_F(AttendanceReportsTest, TheSummaryReportsHeadingsBreakBetweenWordsAndItsPagesAreCounted)
{
    // Each language gives the rate heading as it must appear in one text, and the page label for
    // one and for two pages.
    const struct {
        const char *language, *rate, *onePage, *twoPages;
    } cases[] = {{"English", "Attendance rate", "1 page", "2 pages"}, {"Chinese", "出勤率", "共 1 页", "共 2 页"}};
    QString pagesShown;
    const QString xlsx = folder.file(QStringLiteral("summary.xlsx"));
    // Switches the language, then inspects the preview before its PDF is saved. On the first page,
    // joining each text's line breaks with spaces must give its unwrapped text, or the text itself
    // when there is none, so lines break only where spaces were. The xlsx file is removed first so
    // a stale copy cannot pass, and inPreview is cleared so later previews are not inspected.
    const auto reportIn = [&](const char *language, const QString &rate) {
        ChangeLanguage(window->attIni(), QString::fromLatin1(language));
        window->ApplyLanguage();
        inPreview = [&](attendance::TFrmReportPreview &preview) {
            pagesShown = preview.findChild<QLabel *>(QStringLiteral("L_Pages"))->text();
            bool rateShown = false;
            for (const auto &text : preview.pagesView()->report()->pages.front().texts) {
                const QString written = text.unwrapped.isEmpty() ? text.text : text.unwrapped;
                EXPECT_EQ(text.text.split(QLatin1Char('\n')).join(QLatin1Char(' ')), written)
                    << "a word broken in " << text.text.toStdString();
                rateShown = rateShown || written == rate;
            }
            EXPECT_TRUE(rateShown);
            preview.setFileChooser([&xlsx](QWidget *, const QString &) { return xlsx.chopped(5); });
            preview.saveXlsx();
        };
        QFile::remove(xlsx);
        window->command(attendance::cmd::R_StatReport)->trigger();
        inPreview = nullptr;
    };
    runStatistics();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        const QString rate = QString::fromUtf8(c.rate);
        reportIn(c.language, rate);
        EXPECT_EQ(pagesShown, QString::fromUtf8(c.onePage));
        QString error;
        const auto sheet = platform::spreadsheet::readFirstSheet(xlsx, error);
        ASSERT_TRUE(sheet.has_value()) << error.toStdString();
        EXPECT_TRUE(
            std::any_of(sheet->begin(), sheet->end(), [&rate](const QStringList &row) { return row.contains(rate); }))
            << "no cell holds " << c.rate;
        if (testsupport::popplerAvailable()) {
            const auto pdf = testsupport::readPdf(savedPdf(), error);
            ASSERT_TRUE(pdf.has_value()) << error.toStdString();
            // Only the heading's first word is searched in the PDF: "Attendance" for English, the
            // whole heading for Chinese, which has no space.
            EXPECT_TRUE(pdf->text.contains(rate.split(QLatin1Char(' ')).front())) << pdf->text.toStdString();
        }
    }
    // People 3 to 45 bring the total to 45, which must push the summary onto two pages in both
    // languages.
    for (int i = 3; i <= 45; ++i)
        ASSERT_NO_FATAL_FAILURE(
            exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('%1', 'P%1', 1)").arg(i)));
    runStatistics();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        reportIn(c.language, QString::fromUtf8(c.rate));
        EXPECT_EQ(pagesShown, QString::fromUtf8(c.twoPages));
    }
}

// With the switch checked, choosing the record report gives the design seam Reports/frReport1.frf,
// which is written from the built-in template first. No preview is made and the switch unchecks
// itself. The next choice previews again and does not design.
TEST_F(AttendanceReportsTest, TheDesignSwitchOpensTheEditorOnceInsteadOfThePreview)
{
    runStatistics();
    QAction *designSwitch = window->command(attendance::cmd::dxbrbtn3);
    designSwitch->trigger();
    ASSERT_TRUE(designSwitch->isChecked());
    window->command(attendance::cmd::R_Record)->trigger();
    ASSERT_EQ(designed.size(), 1);
    EXPECT_EQ(designed[0], folder.file(QStringLiteral("Reports/frReport1.frf")));
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/frReport1.frf")),
              attendance::builtInReportTemplate(attendance::AttendanceReport::Record))
        << "the editor gets the file, written first";
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(designSwitch->isChecked());

    window->command(attendance::cmd::R_Record)->trigger();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(designed.size(), 1);
}

// Finds the visible ribbon button for the report menu on the statistics tab. The click on the
// switch is queued before the button is clicked: clicking a button that carries a menu runs the
// menu in its own event loop, and the queued call runs inside it. Once posted events are handled,
// the menu must be shown again just below the button's lower left corner.
TEST_F(AttendanceReportsTest, TheDesignSwitchClickedInTheMenuDropsTheMenuDownAgain)
{
    runStatistics();
    window->show();
    window->ribbon().setCurrentTab(window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab5"))); // statistics
    QAction *reportMenu = window->command(attendance::cmd::S_Report);
    QMenu *menu = reportMenu->menu();
    QAction *designSwitch = window->command(attendance::cmd::dxbrbtn3);
    QToolButton *button = nullptr;
    for (QObject *object : reportMenu->associatedObjects())
        if (auto *b = qobject_cast<QToolButton *>(object); b && b->isVisible())
            button = b;
    ASSERT_NE(button, nullptr);

    // The operator opens the menu on its ribbon button and clicks the switch in it.
    bool clicked = false;
    QTimer::singleShot(0, menu, [&] {
        clicked = menu->isVisible();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(designSwitch).center());
    });
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(designSwitch->isChecked());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(menu->isVisible()) << "dropped down again for the report to design";
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
    menu->hide();

    // Toggled off the same way.
    designSwitch->trigger();
    EXPECT_FALSE(designSwitch->isChecked());
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// The file starts like a template but cannot be loaded. Report 8 is still previewed from the
// built-in template, and one info message names the file. The file is not replaced, so the
// operator still has it.
TEST_F(AttendanceReportsTest, ADamagedTemplateFileIsNamedAndTheBuiltInOneUsed)
{
    runStatistics();
    folder.writeFile(QStringLiteral("Reports/frReport8.frf"), QByteArray("FRF\x01\x02 not ours", 16));
    window->command(attendance::cmd::R_OtherReport2)->trigger();
    EXPECT_EQ(previews, 1);
    const QStringList messages = ui.infoMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("frReport8.frf"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("本次使用内置的报表模板。"))) << messages[0].toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/frReport8.frf")), QByteArray("FRF\x01\x02 not ours", 16))
        << "the file is left for the operator";
}

// All eight reports of the menu preview one after another with no info message. The count rises by
// exactly one for each choice.
TEST_F(AttendanceReportsTest, EveryReportOfTheMenuPreviews)
{
    runStatistics();
    const QString names[] = {attendance::cmd::R_Record,     attendance::cmd::R_DayRecord,   attendance::cmd::R_DayReport,
                             attendance::cmd::R_DayReport2, attendance::cmd::R_HourReport,  attendance::cmd::R_StatReport,
                             attendance::cmd::R_OtherReport2, attendance::cmd::R_OtherReport};
    int expected = 0;
    for (const QString &name : names) {
        window->command(name)->trigger();
        EXPECT_EQ(previews, ++expected) << name.toStdString();
    }
    EXPECT_TRUE(ui.infos().empty()) << ui.infoMessages().join(QLatin1Char('\n')).toStdString();
}

// When the rights check refuses S_Report, choosing the statistics report makes no preview and
// writes no template file.
TEST_F(AttendanceReportsTest, WithoutTheReportRightNothingIsMade)
{
    runStatistics();
    setRightsCheck([](const QString &item) { return item != attendance::cmd::S_Report; });
    window->command(attendance::cmd::R_StatReport)->trigger();
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Reports/frReport5.frf"))));
}

// The design switch with the template editor itself.
class AttendanceReportsInTheEditorTest : public AttendanceReportsTest {
protected:
    // Leaves the design seam unset, so the real TFrmReportDesigner opens.
    bool standInEditor() const override { return false; }
};

// whenShown acts on the designer once it appears. The scope guard rejects the dialog on every
// return, so trigger() returns even when a step fails. The editor must show the first object of
// band 0 with the file's text, save "Designed here" to the same file, and leave the switch
// unchecked. The next preview then prints the edited text.
TEST_F(AttendanceReportsInTheEditorTest, TheDesignSwitchOpensTheEditorOnTheReportsFile)
{
    runStatistics();
    QAction *designSwitch = window->command(attendance::cmd::dxbrbtn3);
    designSwitch->setChecked(true);
    const QString path = folder.file(QStringLiteral("Reports/frReport1.frf"));
    QString shownTitle, fileTitle;
    bool saved = false;
    testsupport::whenShown<attendance::TFrmReportDesigner>([&](attendance::TFrmReportDesigner *designer) {
        const auto close = qScopeGuard([designer] { designer->reject(); });
        // The file, written from the built-in template just before, is what the editor shows.
        platform::report::TemplateError error;
        const auto onDisk = platform::report::loadTemplate(path, error);
        if (!onDisk || !designer->select(0, 0))
            return;
        fileTitle = onDisk->bands.at(0).objects.at(0).text;
        shownTitle = designer->propertyValue(QStringLiteral("Text"));
        saved = designer->setPropertyValue(QStringLiteral("Text"), QStringLiteral("Designed here")) && designer->save();
    });
    window->command(attendance::cmd::R_Record)->trigger();
    ASSERT_TRUE(saved) << "the editor did not open on " << path.toStdString();
    EXPECT_FALSE(fileTitle.isEmpty());
    EXPECT_EQ(shownTitle, fileTitle);
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(designSwitch->isChecked());
    platform::report::TemplateError error;
    const auto edited = platform::report::loadTemplate(path, error);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->bands.at(0).objects.at(0).text, QStringLiteral("Designed here"));

    // The next choice previews the edited file.
    window->command(attendance::cmd::R_Record)->trigger();
    EXPECT_EQ(previews, 1);
    if (testsupport::popplerAvailable()) {
        QString pdfError;
        const auto pdf = testsupport::readPdf(savedPdf(), pdfError);
        ASSERT_TRUE(pdf.has_value()) << pdfError.toStdString();
        EXPECT_TRUE(pdf->text.contains(QStringLiteral("Designed here")));
    }
}

// Results of a run on either database, every report laid out on the long-work runner.
class AttendanceReportsOnDatabaseTest : public ::testing::WithParamInterface<testsupport::Backend>,
                                        public testsupport::MainWindowTest {
protected:
    // Made before the window: on SQLite its folder is the program folder.
    AttendanceReportsOnDatabaseTest() : s(testsupport::schemaDatabaseIfGiven(GetParam())) {}
    // Needs the backend at hand, adds person 00123 and person 2, and runs statistics for May 2024
    // over departments 0 and 1 straight through the repository, before the reports are installed.
    // The jobs seam lays each report out on the runner, and the preview seam keeps every prepared
    // report in shown.
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        MainWindowTest::SetUp();
        QSqlQuery q(s->db());
        ASSERT_TRUE(q.exec(QStringLiteral(
            "Insert into Userinfo (Userid, Name, Deptid) values ('00123', '张三', 1), ('2', 'Two', 1)")));
        enginetest::StatScenario parameters;
        attendance::SqlAttendanceRepository repo(s->db());
        attendance::StatisticsRun run(repo, attendance::ResultTables::of(calc));
        attendance::StatRunRequest request;
        request.from = QDate(2024, 5, 1);
        request.to = QDate(2024, 5, 31);
        request.departmentIds = {0, 1};
        SilentJobProgress progress;
        ASSERT_EQ(run.execute(request, progress), attendance::StatisticsRun::Outcome::Completed)
            << run.failure().toStdString();

        window->statisticsBar().from->setDate(request.from);
        window->statisticsBar().to->setDate(request.to);
        attendance::AttendanceReportSeams seams;
        seams.showPreview = [this](PreparedReport report, QWidget *) { shown.push_back(std::move(report)); };
        seams.jobs = &jobs;
        attendance::InstallAttendanceReports(*window, calc, seams);
    }
    void TearDown() override
    {
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    attendance::CalcTables calc;
    JobRunner runner;
    JobProgressWindow jobs{runner};
    std::vector<PreparedReport> shown;
};

// Matches a substring in any text of any page.
bool containsText(const PreparedReport &report, const QString &text)
{
    for (const auto &page : report.pages)
        for (const auto &t : page.texts)
            if (t.text.contains(text))
                return true;
    return false;
}

// Each choice starts a job and waits up to 30 s for its end, then must add exactly one report, so
// shown follows the order of names. Every report except R_DayReport2 must show the period
// "2024-05-01 至 2024-05-31". shown[5] is the statistics report and shown[2] is the day report,
// whose first column header is day 01 over its weekday.
TEST_P(AttendanceReportsOnDatabaseTest, EveryReportIsLaidOutOnTheWorkerAndShown)
{
    const QString names[] = {attendance::cmd::R_Record,     attendance::cmd::R_DayRecord,   attendance::cmd::R_DayReport,
                             attendance::cmd::R_DayReport2, attendance::cmd::R_HourReport,  attendance::cmd::R_StatReport,
                             attendance::cmd::R_OtherReport2, attendance::cmd::R_OtherReport};
    for (const QString &name : names) {
        QSignalSpy ended(&runner, &JobRunner::finished);
        const std::size_t before = shown.size();
        window->command(name)->trigger();
        ASSERT_TRUE(ended.wait(30000)) << name.toStdString();
        ASSERT_EQ(shown.size(), before + 1) << name.toStdString();
        // Report 4 shows the period in every person's heading, and these people have no month sheet.
        if (name != attendance::cmd::R_DayReport2) {
            EXPECT_TRUE(containsText(shown.back(), QStringLiteral("2024-05-01 至 2024-05-31"))) << name.toStdString();
        }
    }
    EXPECT_TRUE(ui.infos().empty()) << ui.infoMessages().join(QLatin1Char('\n')).toStdString();
    // Report 5 lists both people; report 3 has the month's headers from 1 May (a Wednesday).
    EXPECT_TRUE(containsText(shown[5], QStringLiteral("张三")) && containsText(shown[5], QStringLiteral("Two")));
    EXPECT_TRUE(containsText(shown[2], QStringLiteral("01\n三")));
}

INSTANTIATE_TEST_SUITE_P(Databases, AttendanceReportsOnDatabaseTest,
                         ::testing::Values(testsupport::Backend::Sqlite, testsupport::Backend::Postgres),
                         testsupport::BackendParamName);

// Runs without a main window, with a fresh language and login. The rows give column names and one
// leave. The report is built from the built-in template even though a file sits at
// Reports/frReport7.frf. Times print with a leading space, and the page is A4 landscape, 297 mm
// wide.
TEST(LeaveListReportTest, TheLeavePagesListPrintsFromTheBuiltInTemplateOnly)
{
    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    setCurrentLanguage(QString());
    LoginUser = TLoginUser{};
    LoginUser.OPName = QStringLiteral("ADMIN");
    // An edited file at report 7's would-be name changes nothing: the list has no file.
    folder.writeFile(QStringLiteral("Reports/frReport7.frf"), QByteArray("not a template"));
    const attendance::RowsSource rows(
        {"Name", "Usercode", "BeginTime", "EndTime", "LeaveType", "Whys"},
        {{QStringLiteral("张三"), QStringLiteral("1001"), QDateTime(QDate(2024, 3, 4), QTime(8, 30)),
          QDateTime(QDate(2024, 3, 5), QTime(17, 0)), QStringLiteral("病假"), QStringLiteral("感冒")}});
    std::vector<PreparedReport> shown;
    attendance::AttendanceReportSeams seams;
    seams.showPreview = [&shown](PreparedReport report, QWidget *) { shown.push_back(std::move(report)); };
    ASSERT_TRUE(attendance::previewLeaveListReport(rows, QDate(2024, 3, 1), QDate(2024, 3, 31), nullptr, seams));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_TRUE(containsText(shown[0], QStringLiteral(" 2024-03-04 08:30:00")));
    EXPECT_TRUE(containsText(shown[0], QStringLiteral(" 2024-03-05 17:00:00")));
    EXPECT_TRUE(containsText(shown[0], QStringLiteral("员工请假明细表")));
    EXPECT_TRUE(containsText(shown[0], QStringLiteral("2024-03-01 至 2024-03-31")));
    EXPECT_NEAR(shown[0].page.paperSize().width(), 297, 0.5); // A4 landscape
}

} // namespace
