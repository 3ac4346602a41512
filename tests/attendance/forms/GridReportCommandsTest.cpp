// The statistics tab's printout and export of the analysis grids on the main window, after a
// statistics run on SQLite and on PostgreSQL: R_CurrentReport previews the grid as a table (saved
// as PDF), S_ExportData writes .xlsx (ids as text, the custom absence texts on the schedule page),
// both from every analysis page's buttons; the export asks before overwriting and shows a write error.

#include "attendance/engine/CalcTables.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "attendance/StatScenario.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/report/FrmReportPreview.h"
#include "attendance/forms/results/ResultPages.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/jobs/JobProgress.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "platform/IniFile.h"
#include "support/ChildLookup.h"
#include "support/OfficeReader.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QSignalSpy>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

using testsupport::Backend;

namespace {

// Each test runs on one backend against a database that holds one scheduled person ('00123') and
// one without a schedule, a completed May statistics run in `calc`, and the main window with the
// statistics command, result pages and grid reports installed. The seams replace the file dialog
// and the preview window, so tests steer the export through `chosen` and read printouts from
// `previewed`.
class GridReportCommandsTest : public ::testing::WithParamInterface<Backend>, public testsupport::MainWindowTest {
protected:
    // Made before the window: on SQLite its folder is the program folder.
    GridReportCommandsTest() : s(testsupport::schemaDatabaseIfGiven(GetParam())) {}
    // The backend requirement and the database's state are checked before the base SetUp. A
    // database that failed to open therefore ends the test before any window is built on it.
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        // `s` is dereferenced from here on, so its error text is reported when it is not usable.
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        MainWindowTest::SetUp();
        QSqlDatabase db = s->db();
        // 张三 works office days: punches on 2 and 3 May, two hours of sick leave on 6 May, absent
        // on the other work days; Two has no schedule and no punches.
        for (const char *sql : {
                 "Insert into Userinfo (Userid, Name, Deptid, ClassFlag) values ('00123', '张三', 1, 1), ('2', 'Two', 1, 0)",
                 "Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, "
                 "Latetime, Leavetime, WorkDays, Longtime, Mustin, Mustout) values "
                 "(1, 'Day', '09:00', '18:00', '07:00', '12:00', '17:00', '23:00', 0, 0, 1, 480, 1, 1)",
                 "Insert into Schedule (Schid, Schname, Cycles, Units) values (1, 'Week', 1, 1)",
                 "Insert into Schtime (Schid, BeginDay, Timeid) values (1, 1, 1), (1, 2, 1), (1, 3, 1), (1, 4, 1), (1, 5, 1)",
                 "Insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('00123', 1, '2024-01-01', '2099-12-31')",
                 "Insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values "
                 "('00123', '2024-05-02 08:50:00', 0, 1), ('00123', '2024-05-02 18:10:00', 1, 1), "
                 "('00123', '2024-05-03 09:20:00', 0, 1), ('00123', '2024-05-03 18:00:00', 1, 1)",
                 "Insert into LeaveClass (Classid, Classname, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas, IsLeave) "
                 "values (1, 'Sick', 1, 0.5, 0, 0, 0, 'S', 1)",
                 "Insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) values "
                 "('00123', '2024-05-06 10:00:00', '2024-05-06 12:00:00', 1, 'doctor')",
             }) {
            // Each statement gets a fresh query. A failure reports both the SQL and the driver's
            // error, which differ between SQLite and PostgreSQL.
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql << " " << q.lastError().text().toStdString();
        }

        enginetest::StatScenario parameters; // statuses, rules and parameters of a new database
        attendance::SqlAttendanceRepository repo(db);
        // The run writes into `calc`'s result tables. The pages installed below read those same
        // tables, so they show these rows without the statistics command ever being triggered.
        attendance::StatisticsRun run(repo, attendance::ResultTables::of(calc));
        attendance::StatRunRequest request;
        request.from = QDate(2024, 5, 1);
        request.to = QDate(2024, 5, 31);
        // Both inserted people are in department 1. Department 0 is included as well, matching
        // what the operator's department list would give.
        request.departmentIds = {0, 1};
        core::SilentJobProgress progress;
        // Anything but Completed stops the test and reports the run's own failure text.
        ASSERT_EQ(run.execute(request, progress), attendance::StatisticsRun::Outcome::Completed)
            << run.failure().toStdString();
        // One row for each of the two inserted people, including Two, who has neither a schedule
        // nor punches.
        ASSERT_EQ(calc.MemStat.rowCount(), 2);

        attendance::InstallStatisticsCommand(*window, jobs, calc);
        attendance::InstallResultPages(*window, jobs, calc);
        attendance::GridReportSeams seams;
        // Records every filter offered and answers with `chosen`. An empty `chosen` acts as a
        // cancelled dialog, as the write-error test relies on.
        seams.chooseExportFile = [this](QWidget *, const QString &filter) {
            filters << filter;
            return chosen;
        };
        // Keeps the prepared report instead of opening a preview window, so a test can inspect its
        // pages and texts.
        seams.showPreview = [this](platform::report::PreparedReport report, QWidget *) { previewed.push_back(std::move(report)); };
        // Without jobs the printout is laid out on the window's thread, so `previewed` grows
        // during `trigger()` itself. The base tests assert that immediately after triggering.
        seams.jobs = layOutOnWorker() ? &jobs : nullptr;
        attendance::InstallGridReports(*window, seams);
        // Right after install the export must still be off. It only becomes available once the
        // results are announced.
        EXPECT_FALSE(window->command(attendance::cmd::S_ExportData)->isEnabled()) << "no results yet";
        attendance::finishCommands(*window); // as the end of a run does
        // Page 3 is the statistics result page. Every test starts there unless it shows another
        // page.
        window->showPage(core::PageSlot::Results, 3);
    }
    // Read in SetUp, not in the constructor. That way the override in GridReportOnWorkerTest takes
    // effect through the virtual call.
    virtual bool layOutOnWorker() const { return false; }

    // Flattens the text items of the last previewed report, page by page and in order. At least
    // one preview must exist before this is called.
    QStringList previewTexts() const
    {
        QStringList out;
        for (const auto &page : previewed.back().pages)
            for (const auto &t : page.texts)
                out << t.text;
        return out;
    }

    // The sheet's column headed like the grid's column of `field`.
    static int sheetColumn(const testsupport::OfficeSheet &sheet, const QTableView &grid, const char *field)
    {
        // If several grid columns carry the same field, the last one's caption wins. If none
        // carries it, the caption stays empty.
        QString caption;
        for (const attendance::GridColumn &c : attendance::gridColumnsOf(grid))
            if (c.field == QLatin1String(field))
                caption = c.caption;
        // Scans only the header row and returns the first cell whose text equals the caption, or
        // -1 when none does.
        for (int c = 0; c < int(sheet.at(0).size()); ++c)
            if (sheet[0][std::size_t(c)].text == caption)
                return c;
        return -1;
    }

    // Built in the constructor, before MainWindowTest::SetUp, because on SQLite the window's
    // program folder is this database's folder.
    std::unique_ptr<testsupport::SchemaDatabase> s;
    attendance::CalcTables calc;
    core::JobRunner runner;
    core::JobProgressWindow jobs{runner};
    // The answer the stubbed save dialog gives. Tests set it before each export.
    QString chosen;
    QStringList filters;
    // Every report handed to the preview, in the order they arrived.
    std::vector<platform::report::PreparedReport> previewed;
};

TEST_P(GridReportCommandsTest, ThePrintoutShowsTheResultGridUnderThePageCaption)
{
    QTableView *grid = attendance::analysisGrid(*window, 3);
    ASSERT_NE(grid, nullptr);
    // Hiding the first column checks that the printout follows only the grid's visible columns:
    // the "Lsh" caption must not appear in the texts.
    grid->setColumnHidden(0, true); // Lsh
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    ASSERT_EQ(previewed.size(), 1u);
    const QStringList texts = previewTexts();
    // The page caption comes first in the printout, ahead of any grid text.
    EXPECT_EQ(texts.first(), QStringLiteral("统计结果"));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Two")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Lsh")));
    EXPECT_EQ(previewed.back().page.paper, platform::report::Paper::A4);

    // On a page without an analysis grid nothing is printed; without the report right neither.
    window->showPage(core::PageSlot::Results, 4);
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    window->showPage(core::PageSlot::Results, 3);
    // From here every right is granted except S_Report, so the report command must refuse instead
    // of previewing.
    core::setRightsCheck([](const QString &item) { return item != attendance::cmd::S_Report; });
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_EQ(ui.infos().size(), 1u); // the refusal
}

TEST_P(GridReportCommandsTest, TheExportWritesXlsxWithTheIdAsTextAndSaysWhere)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    // The dialog answers with an upper-case ".XLS". The export replaces it, so "/result.XLS" is
    // written as "/result.xlsx".
    chosen = s->folder().path() + QStringLiteral("/result.XLS");
    window->command(attendance::cmd::S_ExportData)->trigger();
    const QString written = s->folder().path() + QStringLiteral("/result.xlsx");
    ASSERT_TRUE(QFile::exists(written));
    // Only the workbook filter is offered, with no legacy Excel format alongside it.
    EXPECT_EQ(filters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("记录已成功导出到“ %1 ”").arg(written));
    EXPECT_EQ(ui.infos().back().icon, 1);

    QString error;
    const auto sheet = testsupport::readSheetWithOffice(written, error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    // Three rows: the header plus one row for each of the two people.
    ASSERT_EQ(sheet->size(), 3u);
    const auto &head = (*sheet)[0];
    int idColumn = -1, nameColumn = -1;
    for (int c = 0; c < int(head.size()); ++c) {
        // On the statistics page the sheet's headers are the field names themselves, so the
        // columns are found by those names.
        if (head[std::size_t(c)].text == QLatin1String("Uid"))
            idColumn = c;
        if (head[std::size_t(c)].text == QLatin1String("Uname"))
            nameColumn = c;
    }
    ASSERT_GE(idColumn, 0);
    ASSERT_GE(nameColumn, 0);
    bool found = false;
    for (std::size_t r = 1; r < sheet->size(); ++r)
        if ((*sheet)[r][std::size_t(nameColumn)].text == QStringLiteral("张三")) {
            found = true;
            // The id cell is typed as a string. Stored as a number, "00123" would lose its leading
            // zeros.
            EXPECT_EQ((*sheet)[r][std::size_t(idColumn)].type, QStringLiteral("string"));
            EXPECT_EQ((*sheet)[r][std::size_t(idColumn)].text, QStringLiteral("00123"));
        }
    EXPECT_TRUE(found);
    // The grid itself still shows the numeric id.
    EXPECT_EQ(attendance::gridColumnsOf(*attendance::analysisGrid(*window, 3))[3].field, QStringLiteral("Uid"));
}

TEST_P(GridReportCommandsTest, AnExistingFileIsReplacedOnlyWhenTheOperatorAgrees)
{
    // No extension is given, so the export appends ".xlsx" and lands exactly on the file created
    // below.
    chosen = s->folder().path() + QStringLiteral("/week");
    const QString path = chosen + QStringLiteral(".xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Refusing the overwrite must leave the three-byte "old" content in place and produce no
    // message at all.
    ui.setNextAnswer(false);
    window->command(attendance::cmd::S_ExportData)->trigger();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions().back().message,
              QStringLiteral("此文件夹中已包含一个名为\" week.xlsx \"的文件,\r\n是否替换现有文件?"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(ui.infos().empty());

    // After agreeing, the file is rewritten as a workbook, which is far larger than the 3 old
    // bytes, and one success message follows.
    ui.setNextAnswer(true);
    window->command(attendance::cmd::S_ExportData)->trigger();
    EXPECT_GT(QFileInfo(path).size(), 100);
    ASSERT_EQ(ui.infos().size(), 1u);
}

TEST_P(GridReportCommandsTest, AWriteErrorIsShownAndNoSuccessClaimed)
{
    // The folder does not exist, so writing must fail. The error message is shown with icon 2,
    // while the success case uses 1.
    chosen = s->folder().path() + QStringLiteral("/no such folder/result");
    window->command(attendance::cmd::S_ExportData)->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_TRUE(ui.infos().back().message.startsWith(QStringLiteral("导出失败："))) << ui.infos().back().message.toStdString();
    EXPECT_EQ(ui.infos().back().icon, 2);

    // A cancelled save dialog writes nothing and says nothing.
    chosen.clear();
    window->command(attendance::cmd::S_ExportData)->trigger();
    EXPECT_EQ(ui.infos().size(), 1u);
}

// Each analysis page prints and exports its own grid from its buttons; ids are text everywhere (the
// run's id text on pages 0-2 is that of the numeric id, the statistics keep the user id as typed).
TEST_P(GridReportCommandsTest, EveryAnalysisPagePrintsAndExportsItsGridFromItsButtons)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    struct PageButtons {
        int code;
        const char *exportButton, *printButton, *id;
    };
    const PageButtons pages[] = {{0, "Button19", "Button20", "123"},
                                 {1, "Button29", "Button41", "123"},
                                 {2, "Button44", "Button45", "123"},
                                 {3, "Button48", "Button49", "00123"}};
    // Every page exports first; LibreOffice then reads the four workbooks in one start.
    QStringList workbooks;
    // Keeps each grid's row count so the sheets, which are read only after all exports, can be
    // checked against it.
    std::vector<int> gridRows;
    for (const PageButtons &page : pages) {
        SCOPED_TRACE(page.code);
        window->showPage(core::PageSlot::Results, page.code);
        QTableView *grid = attendance::analysisGrid(*window, page.code);
        ASSERT_NE(grid, nullptr);
        const int rows = grid->model()->rowCount();
        ASSERT_GT(rows, 0);

        // Clicking the page's own print button must add exactly one preview.
        const std::size_t before = previewed.size();
        testsupport::child<QPushButton>(*window, page.printButton)->click();
        ASSERT_EQ(previewed.size(), before + 1);
        const QStringList texts = previewTexts();
        EXPECT_EQ(texts.first(), attendance::analysisPageTitle(page.code));
        EXPECT_TRUE(texts.contains(QStringLiteral("张三")));

        // Gives the path without an extension; the export adds ".xlsx", as the list of workbooks
        // assumes.
        chosen = s->folder().file(QStringLiteral("page%1").arg(page.code));
        testsupport::child<QPushButton>(*window, page.exportButton)->click();
        workbooks << chosen + QStringLiteral(".xlsx");
        gridRows.push_back(rows);
    }
    QString error;
    // One read for all four workbooks. The results come back in the order of `workbooks`, so index
    // i matches pages[i].
    const auto sheets = testsupport::readSheetsWithOffice(workbooks, error);
    ASSERT_TRUE(sheets.has_value()) << error.toStdString();
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        const PageButtons &page = pages[i];
        SCOPED_TRACE(page.code);
        const testsupport::OfficeSheet &sheet = (*sheets)[i];
        QTableView *grid = attendance::analysisGrid(*window, page.code);
        // The sheet's rows are the header plus every row the grid held when it was exported.
        ASSERT_EQ(int(sheet.size()), gridRows[i] + 1);
        const int idColumn = sheetColumn(sheet, *grid, "Uid");
        const int nameColumn = sheetColumn(sheet, *grid, "Uname");
        ASSERT_GE(idColumn, 0);
        ASSERT_GE(nameColumn, 0);
        int found = 0;
        // The person may occupy more than one row on a page. Every such row's id is checked, and
        // at least one must exist.
        for (std::size_t r = 1; r < sheet.size(); ++r)
            if (sheet[r][std::size_t(nameColumn)].text == QStringLiteral("张三")) {
                ++found;
                EXPECT_EQ(sheet[r][std::size_t(idColumn)].type, QStringLiteral("string"));
                EXPECT_EQ(sheet[r][std::size_t(idColumn)].text, QLatin1String(page.id));
            }
        EXPECT_GT(found, 0);
    }
    // Only successes were expected, so there is one "exported to" message for each of the four
    // pages.
    EXPECT_EQ(ui.infos().size(), 4u); // one "exported to" each

    // A printout saved as PDF from the preview.
    attendance::TFrmReportPreview preview(std::move(previewed.front()), window.get());
    const QString pdf = s->folder().file(QStringLiteral("records"));
    // NOLINTNEXTLINE(performance-no-automatic-move): a lambda's capture, which is never moved from
    preview.setFileChooser([&pdf](QWidget *, const QString &) { return pdf; });
    preview.savePdf();
    ASSERT_TRUE(QFile::exists(pdf + QStringLiteral(".pdf")));
    // The text inside the PDF is checked only where the PDF reader is available. The file's
    // existence is checked regardless.
    if (testsupport::popplerAvailable()) {
        QString error;
        const auto facts = testsupport::readPdf(pdf + QStringLiteral(".pdf"), error);
        ASSERT_TRUE(facts.has_value()) << error.toStdString();
        EXPECT_TRUE(facts->text.contains(attendance::analysisPageTitle(0)));
        EXPECT_TRUE(facts->text.contains(QStringLiteral("张三")));
    }
}

// With its own absence texts in Att.ini the schedule page exports them in the absence column.
TEST_P(GridReportCommandsTest, TheScheduleExportWritesTheCustomAbsenceTexts)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    // The absent text is set and the not-absent text is left empty. Absent rows should export that
    // text, and all other rows an empty cell.
    window->attIni().writeString(QStringLiteral("Customization"), QStringLiteral("AbbsentTrue"), QStringLiteral("旷工"));
    window->attIni().writeString(QStringLiteral("Customization"), QStringLiteral("AbbsentFalse"), QString());
    window->showPage(core::PageSlot::Results, 1);
    int absent = 0;
    // Counts the schedule rows marked absent. The two asserts keep this strictly between none and
    // all, so both texts really occur.
    for (int r = 0; r < calc.MemUClass.rowCount(); ++r)
        absent += calc.MemUClass.row(r).IsNowork ? 1 : 0;
    ASSERT_GT(absent, 0);
    ASSERT_LT(absent, calc.MemUClass.rowCount());

    chosen = s->folder().file(QStringLiteral("schedule"));
    // With page 1 shown, the ribbon command exports the schedule grid, not the statistics one.
    window->command(attendance::cmd::S_ExportData)->trigger();
    QString error;
    const auto sheet = testsupport::readSheetWithOffice(chosen + QStringLiteral(".xlsx"), error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    ASSERT_EQ(int(sheet->size()), calc.MemUClass.rowCount() + 1);
    const int column = sheetColumn(*sheet, *attendance::analysisGrid(*window, 1), "IsNowork");
    ASSERT_GE(column, 0);
    int exportedAbsent = 0;
    for (std::size_t r = 1; r < sheet->size(); ++r) {
        const QString text = (*sheet)[r][std::size_t(column)].text;
        EXPECT_TRUE(text == QStringLiteral("旷工") || text.isEmpty()) << text.toStdString();
        exportedAbsent += text == QStringLiteral("旷工") ? 1 : 0;
    }
    // Every absent row, and only those, carries the custom text in the export.
    EXPECT_EQ(exportedAbsent, absent);
}

// Every test in the suite runs once per backend, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, GridReportCommandsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace

// The printout laid out on the long-work runner: the preview comes when the job ends, with the same
// pages, and a grid changed meanwhile does not change them (the rows were copied when posted).
class GridReportOnWorkerTest : public GridReportCommandsTest {
protected:
    // Makes SetUp hand `&jobs` to the seams, so the printout is laid out as a job on the runner.
    bool layOutOnWorker() const override { return true; }
};

TEST_P(GridReportOnWorkerTest, ThePrintoutIsLaidOutOnTheWorkerFromACopyOfTheRows)
{
    // The spy is made before the trigger so the job's finished signal cannot be missed.
    QSignalSpy ended(&runner, &core::JobRunner::finished);
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    // Right after the trigger the job is still pending, so nothing has been previewed yet.
    EXPECT_TRUE(runner.isBusy());
    // Both names still appear in the preview after this clear. That shows the job works on rows
    // copied when it was posted, not on the live table.
    calc.MemStat.clear(); // the operator's next run empties the table while the pages are made
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_EQ(previewed.size(), 1u);
    const QStringList texts = previewTexts();
    EXPECT_EQ(texts.first(), QStringLiteral("统计结果"));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Two")));
    // No refusal and no error came up along the way.
    EXPECT_TRUE(ui.infos().empty());
}

// The worker layout is checked on both backends as well.
INSTANTIATE_TEST_SUITE_P(Databases, GridReportOnWorkerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
