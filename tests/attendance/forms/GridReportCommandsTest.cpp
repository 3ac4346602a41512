// The statistics tab's printout and export of the analysis grid on the main window, after a
// statistics run on SQLite and on PostgreSQL: R_CurrentReport previews the grid as a table,
// S_ExportData writes .xlsx (ids as text), asks before overwriting, and shows a write error.

#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/forms/AttendanceCommandNames.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/report/GridReportCommands.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/jobs/JobProgress.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/rights/HasRight.h"
#include "attendance/StatScenario.h"
#include "support/OfficeReader.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QAction>
#include <QSignalSpy>
#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

using testsupport::Backend;

namespace {

class GridReportCommandsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        core::setCurrentLanguage(QString());
        core::setRightsCheck(nullptr);
        QSqlDatabase db = s->db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('00123', '张三', 1), ('2', 'Two', 1)")));

        dm = std::make_unique<core::TDM>(); // first: the data module the grids show
        enginetest::StatScenario parameters; // statuses, rules and parameters of a new database
        attendance::SqlAttendanceRepository repo(db);
        attendance::StatisticsRun run(repo, attendance::ResultTables::of(*dm));
        attendance::StatRunRequest request;
        request.from = QDate(2024, 5, 1);
        request.to = QDate(2024, 5, 31);
        request.departmentIds = {0, 1};
        core::SilentJobProgress progress;
        ASSERT_EQ(run.execute(request, progress), attendance::StatisticsRun::Outcome::Completed)
            << run.failure().toStdString();
        ASSERT_EQ(dm->MemStat.rowCount(), 2);

        window = std::make_unique<core::TFrmMain>();
        attendance::installStatisticsCommand(*window, jobs);
        attendance::GridReportSeams seams;
        seams.chooseExportFile = [this](QWidget *, const QString &filter) {
            filters << filter;
            return chosen;
        };
        seams.showPreview = [this](platform::report::PreparedReport report, QWidget *) { previewed.push_back(std::move(report)); };
        seams.jobs = layOutOnWorker() ? &jobs : nullptr;
        attendance::installGridReports(*window, seams);
        window->showPage(core::PageSlot::Results, 3);
    }
    void TearDown() override { core::setRightsCheck(nullptr); }
    virtual bool layOutOnWorker() const { return false; }

    QStringList previewTexts() const
    {
        QStringList out;
        for (const auto &page : previewed.back().pages)
            for (const auto &t : page.texts)
                out << t.text;
        return out;
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<core::TDM> dm;
    core::JobRunner runner;
    core::JobProgressWindow jobs{runner};
    std::unique_ptr<core::TFrmMain> window;
    QString chosen;
    QStringList filters;
    std::vector<platform::report::PreparedReport> previewed;
};

TEST_P(GridReportCommandsTest, ThePrintoutShowsTheResultGridUnderThePageCaption)
{
    QTableView *grid = attendance::analysisGrid(*window, 3);
    ASSERT_NE(grid, nullptr);
    grid->setColumnHidden(0, true); // Lsh
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    ASSERT_EQ(previewed.size(), 1u);
    const QStringList texts = previewTexts();
    EXPECT_EQ(texts.first(), QStringLiteral("统计结果"));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Two")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Lsh")));
    EXPECT_EQ(previewed.back().page.paper, platform::report::Paper::A4);

    // On a page without an analysis grid nothing is printed; without the report right neither.
    window->showPage(core::PageSlot::Results, 4);
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    window->showPage(core::PageSlot::Results, 3);
    core::setRightsCheck([](const QString &item) { return item != attendance::cmd::S_Report; });
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    EXPECT_EQ(previewed.size(), 1u);
    EXPECT_EQ(ui.infos().size(), 1u); // the refusal
}

TEST_P(GridReportCommandsTest, TheExportWritesXlsxWithTheIdAsTextAndSaysWhere)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    chosen = s->folder().path() + QStringLiteral("/result.XLS");
    window->command(attendance::cmd::S_ExportData)->trigger();
    const QString written = s->folder().path() + QStringLiteral("/result.xlsx");
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("记录已成功导出到“ %1 ”").arg(written));
    EXPECT_EQ(ui.infos().back().icon, 1);

    QString error;
    const auto sheet = testsupport::readSheetWithOffice(written, error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    ASSERT_EQ(sheet->size(), 3u);
    const auto &head = (*sheet)[0];
    int idColumn = -1, nameColumn = -1;
    for (int c = 0; c < int(head.size()); ++c) {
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
            EXPECT_EQ((*sheet)[r][std::size_t(idColumn)].type, QStringLiteral("string"));
            EXPECT_EQ((*sheet)[r][std::size_t(idColumn)].text, QStringLiteral("00123"));
        }
    EXPECT_TRUE(found);
    // The grid itself still shows the numeric id.
    EXPECT_EQ(attendance::gridColumnsOf(*attendance::analysisGrid(*window, 3))[3].field, QStringLiteral("Uid"));
}

TEST_P(GridReportCommandsTest, AnExistingFileIsReplacedOnlyWhenTheOperatorAgrees)
{
    chosen = s->folder().path() + QStringLiteral("/week");
    const QString path = chosen + QStringLiteral(".xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    ui.setNextAnswer(false);
    window->command(attendance::cmd::S_ExportData)->trigger();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions().back().message,
              QStringLiteral("此文件夹中已包含一个名为\" week.xlsx \"的文件,\r\n是否替换现有文件?"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    EXPECT_TRUE(ui.infos().empty());

    ui.setNextAnswer(true);
    window->command(attendance::cmd::S_ExportData)->trigger();
    EXPECT_GT(QFileInfo(path).size(), 100);
    ASSERT_EQ(ui.infos().size(), 1u);
}

TEST_P(GridReportCommandsTest, AWriteErrorIsShownAndNoSuccessClaimed)
{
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

INSTANTIATE_TEST_SUITE_P(Databases, GridReportCommandsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace

// The printout laid out on the long-work runner: the preview comes when the job ends, with the same
// pages, and a grid changed meanwhile does not change them (the rows were copied when posted).
class GridReportOnWorkerTest : public GridReportCommandsTest {
protected:
    bool layOutOnWorker() const override { return true; }
};

TEST_P(GridReportOnWorkerTest, ThePrintoutIsLaidOutOnTheWorkerFromACopyOfTheRows)
{
    QSignalSpy ended(&runner, &core::JobRunner::finished);
    window->command(attendance::cmd::R_CurrentReport)->trigger();
    EXPECT_TRUE(runner.isBusy());
    dm->MemStat.clear(); // the operator's next run empties the table while the pages are made
    ASSERT_TRUE(ended.wait(30000));
    ASSERT_EQ(previewed.size(), 1u);
    const QStringList texts = previewTexts();
    EXPECT_EQ(texts.first(), QStringLiteral("统计结果"));
    EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Two")));
    EXPECT_TRUE(ui.infos().empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, GridReportOnWorkerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);
