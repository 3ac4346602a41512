// The analysis grids' columns through the main window: the chooser hides a column and stores the
// choice, "show all" (Button47) does not store, and after a restart the start-up applies the stored
// choice to the three analysis pages and a run to the statistics grid; saving before any run leaves
// the statistics layout alone.

#include "attendance/engine/CalcTables.h"
#include "attendance/forms/GridLayouts.h"
#include "attendance/forms/StatisticsCommand.h"
#include "attendance/forms/results/ResultPages.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/FrmSelColumns.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/params/AttParamLoaders.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "terminals/params/StatusList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace core;

QString storedLayout(const char *key)
{
    return openAttIni()->readString(QStringLiteral("FormSetting"), QString::fromLatin1(key));
}

// Runs the statistics and waits for the run, which works on the job runner's thread.
void runStatistics(TFrmMain &window, testsupport::ScriptedOperatorUi &ui, JobRunner &runner)
{
    QSignalSpy finished(&runner, &JobRunner::finished);
    ui.setNextAnswer(true);
    window.command(QStringLiteral("S_Check"))->trigger();
    ASSERT_TRUE(finished.wait(60000));
}

// Clicks a column-chooser button and, once the chooser shows the grid's `columns` columns, lets
// `choose` set the checks and saves. False when no chooser came up.
bool chooseColumns(TFrmMain &window, const char *button, int columns, const std::function<void(QListWidget *)> &choose)
{
    const auto seen = testsupport::whenShown<TFrmSelColumns>([columns, choose](TFrmSelColumns *chooser) {
        EXPECT_EQ(chooser->CB_List->count(), columns);
        choose(chooser->CB_List);
        chooser->S_OKClick();
    });
    window.findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
    return *seen;
}

class GridLayouts : public testsupport::MainWindowTest {
protected:
    void TearDown() override
    {
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }
    // The window as the program builds it and shows it: statistics and analysis pages, layouts, the
    // start-up's hooks. The layouts are kept in `layouts`.
    void startWindow()
    {
        startupHooks().loadStatusTable = [] { terminals::LoadStatusTable(); };
        startupHooks().loadBasePara = [] { personnel::LoadBasePara(); };
        layouts = &attendance::InstallGridLayouts(*window);
        attendance::InstallStatisticsCommand(*window, jobs, calc, {.gridLayouts = layouts});
        attendance::InstallResultPages(*window, jobs, calc, nullptr, layouts);
        ASSERT_NO_FATAL_FAILURE(startUp());
        window->show();
        LoginUser.DeptList = QStringLiteral("0,1");
        window->statisticsBar().from->setDate(QDate(2026, 3, 1));
        window->statisticsBar().to->setDate(QDate(2026, 3, 31));
    }

    JobRunner runner;
    JobProgressWindow jobs{runner};
    attendance::CalcTables calc;
    attendance::GridLayouts *layouts = nullptr;
};

TEST_F(GridLayouts, ChooserStoresStatisticsColumnsAndARunAfterARestartAppliesThem)
{
    openAttIni()->writeString(QStringLiteral("FormSetting"), QStringLiteral("StatTableView"), QStringLiteral("0101"));
    {
        ASSERT_NO_FATAL_FAILURE(startWindow());
        QSqlQuery q(DM->ADOConnection1());
        ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', 1)")));
        auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid4"));
        ASSERT_NE(grid, nullptr);

        // Before a run the statistics grid has no columns: its stored choice stays.
        layouts->save();
        EXPECT_EQ(storedLayout("StatTableView"), QStringLiteral("0101"));

        runStatistics(*window, ui, runner);
        const int columns = grid->model()->columnCount();
        ASSERT_GT(columns, 4);
        EXPECT_TRUE(grid->isColumnHidden(0));
        EXPECT_FALSE(grid->isColumnHidden(1));
        EXPECT_TRUE(grid->isColumnHidden(2));
        EXPECT_FALSE(grid->isColumnHidden(4)); // beyond the stored value: as created

        // The chooser: show column 0 again, hide column 4, save.
        window->showPage(PageSlot::Results, 3); // the statistics result page, where Button46 sits
        ASSERT_TRUE(chooseColumns(*window, "Button46", columns, [](QListWidget *list) {
            list->item(0)->setCheckState(Qt::Checked);
            list->item(4)->setCheckState(Qt::Unchecked);
        }));
        EXPECT_FALSE(grid->isColumnHidden(0));
        EXPECT_TRUE(grid->isColumnHidden(4));
        const QString stored = storedLayout("StatTableView");
        ASSERT_EQ(stored.size(), columns);
        EXPECT_TRUE(stored.startsWith(QStringLiteral("11010")));

        // Show all: every column, nothing stored.
        window->findChild<QAbstractButton *>(QStringLiteral("Button47"))->click();
        for (int column = 0; column < columns; ++column)
            EXPECT_FALSE(grid->isColumnHidden(column)) << column;
        EXPECT_EQ(storedLayout("StatTableView"), stored);
    }
    {
        reopen(); // the program started again
        ASSERT_NO_FATAL_FAILURE(startWindow());
        auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid4"));
        runStatistics(*window, ui, runner);
        EXPECT_FALSE(grid->isColumnHidden(0));
        EXPECT_TRUE(grid->isColumnHidden(2));
        EXPECT_TRUE(grid->isColumnHidden(4));
    }
}

TEST_F(GridLayouts, ChoosersOfTheAnalysisPagesStoreTheirColumnsAndTheStartUpAppliesThem)
{
    struct Page {
        int code;
        const char *chooser;
        const char *grid;
        const char *key;
        int hidden; // the column the operator unchecks
    };
    const Page pages[] = {{0, "Button17", "cxGridDBTableView1", "RecordTableView", 1},
                          {1, "Button23", "cxGridDBTableView2", "ClassTableView", 2},
                          {2, "Button42", "cxGridDBTableView3", "LeaveTableView", 0}};
    constexpr int verifyCode = 10; // a records column hidden until the operator shows it
    const auto gridOf = [](TFrmMain &window, const Page &page) {
        return window.findChild<QTableView *>(QString::fromLatin1(page.grid));
    };
    {
        ASSERT_NO_FATAL_FAILURE(startWindow());
        for (const Page &page : pages) {
            SCOPED_TRACE(page.chooser);
            QTableView *grid = gridOf(*window, page);
            ASSERT_NE(grid, nullptr);
            ASSERT_FALSE(grid->isColumnHidden(page.hidden));
            window->showPage(PageSlot::Results, page.code);
            ASSERT_TRUE(chooseColumns(*window, page.chooser, grid->model()->columnCount(), [&](QListWidget *list) {
                list->item(page.hidden)->setCheckState(Qt::Unchecked);
                if (page.code == 0)
                    list->item(verifyCode)->setCheckState(Qt::Checked);
            }));
            EXPECT_TRUE(grid->isColumnHidden(page.hidden));
            const QString stored = storedLayout(page.key);
            ASSERT_EQ(stored.size(), grid->model()->columnCount());
            EXPECT_EQ(stored[page.hidden], QLatin1Char('0'));
        }
        EXPECT_EQ(storedLayout("RecordTableView")[verifyCode], QLatin1Char('1'));
    }
    {
        reopen(); // the program started again: nothing run yet
        ASSERT_NO_FATAL_FAILURE(startWindow());
        for (const Page &page : pages) {
            SCOPED_TRACE(page.chooser);
            QTableView *grid = gridOf(*window, page);
            EXPECT_TRUE(grid->isColumnHidden(page.hidden));
            EXPECT_FALSE(grid->isColumnHidden(page.hidden + 1));
        }
        EXPECT_FALSE(gridOf(*window, pages[0])->isColumnHidden(verifyCode));
    }
}

} // namespace
