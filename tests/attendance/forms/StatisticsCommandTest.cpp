// The statistics command from the main window's ribbon: the dates and people of the statistics
// bar, the confirmation, the run as a job on its worker while the window goes on handling events,
// Stop, the messages after the run, the results in the statistics table, and the right check.

#include "attendance/engine/CalcTables.h"
#include "attendance/forms/StatisticsCommand.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/jobs/JobProgressWindow.h"
#include "core/jobs/JobRunner.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/params/AttParamLoaders.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/params/StatusList.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>

namespace {

using namespace core;

// Stages on the job's worker: the first person waits for the user-interface thread to let it go
// on (a bounded wait, so a blocked window fails the test instead of hanging it); a person may fail.
class GatedStages : public attendance::EngineStages {
public:
    QSemaphore gate;
    std::atomic<bool> waiting{false}; // the first person waits at the gate
    std::atomic<bool> gateOpened{false};
    std::atomic<bool> ranOnUiThread{false};
    QString failOnUserid;

    void InitDayRows(attendance::RunContext &run, attendance::PersonContext &person) override
    {
        if (QThread::currentThread() == qApp->thread())
            ranOnUiThread = true;
        if (++m_people == 1) {
            waiting = true;
            gateOpened = gate.tryAcquire(1, 10000);
        }
        if (person.person.Userid == failOnUserid)
            throw attendance::EngineError(QStringLiteral("broken data of ") + failOnUserid);
        attendance::EngineStages::InitDayRows(run, person);
    }

private:
    std::atomic<int> m_people{0};
};

class StatisticsCommandTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        startupHooks().loadStatusTable = [] { terminals::LoadStatusTable(); };
        startupHooks().loadBasePara = [] { personnel::LoadBasePara(); };
        ASSERT_NO_FATAL_FAILURE(startUp());
        LoginUser.DeptList = QStringLiteral("0,1");
        QSqlQuery q(DM->ADOConnection1());
        for (const char *row : {"('1', 'One', 1)", "('2', 'Two', 1)"})
            ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ") + QLatin1String(row)));
        window->statisticsBar().from->setDate(QDate(2026, 3, 1));
        window->statisticsBar().to->setDate(QDate(2026, 3, 31));
    }
    void TearDown() override
    {
        runner.shutdown(10000);
        MainWindowTest::TearDown();
    }
    void install(const attendance::StatisticsCommandSources &sources = {})
    {
        attendance::InstallStatisticsCommand(*window, jobs, calc, sources);
    }
    // Triggers the command and waits until the run's end has been handed to the window.
    void runAndWait()
    {
        QSignalSpy finished(&runner, &JobRunner::finished);
        window->command(QStringLiteral("S_Check"))->trigger();
        ASSERT_TRUE(runner.isBusy()) << "the run goes on after the command returned";
        ASSERT_TRUE(finished.wait(20000));
    }
    int gridRows()
    {
        auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid4"));
        return grid ? grid->model()->rowCount() : -1;
    }

    attendance::CalcTables calc;
    JobRunner runner;
    JobProgressWindow jobs{runner};
};

TEST_F(StatisticsCommandTest, RunsOverTheOperatorsDepartmentsAndFillsTheStatisticsGrid)
{
    install();
    ui.setNextAnswer(true);
    QSignalSpy finished(&runner, &JobRunner::finished);
    window->command(QStringLiteral("S_Check"))->trigger();
    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_FALSE(window->ribbon().isEnabled()) << "the ribbon waits for the run";
    EXPECT_TRUE(OpRunning);
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_TRUE(ui.infos().empty());
    EXPECT_EQ(calc.MemStat.rowCount(), 2);
    EXPECT_EQ(gridRows(), 2);
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_FALSE(OpRunning);
    EXPECT_TRUE(ui.progressShown);
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_EQ(ui.progressCaptionText, attendance::StatRunTexts::load().caption);
    EXPECT_EQ(ui.progressPositionValue, 100);
    ASSERT_FALSE(ui.progressLines.isEmpty());
    EXPECT_TRUE(ui.progressLines.last().endsWith(attendance::StatRunTexts::load().completed));
    QSqlQuery q(DM->ADOConnection1());
    ASSERT_TRUE(q.exec(QStringLiteral("Select count(*) from MemStat")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 2) << "the totals are written on the job's connection";
}

TEST_F(StatisticsCommandTest, TheWindowHandlesEventsWhileTheRunGoesAndStopKeepsWhatWasDone)
{
    GatedStages stages;
    install({nullptr, [&stages] { return &stages; }});
    // A timer on the user-interface thread: once the first person waits at the gate and the progress
    // window shows, a tick presses Stop in it and lets that person go on. It can only tick while the run goes
    // if the window is not blocked.
    int ticks = 0;
    int ticksAtEnd = -1;
    bool stopped = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (stages.waiting && ui.progressShown && !stopped) {
            stopped = true;
            ui.pressStop();
            stages.gate.release();
        }
    });
    QObject::connect(&runner, &JobRunner::finished, [&] { ticksAtEnd = ticks; });
    timer.start(0);

    ui.setNextAnswer(true);
    runAndWait();
    timer.stop();

    EXPECT_TRUE(stages.gateOpened) << "the worker waited for a tick of the window's timer";
    EXPECT_FALSE(stages.ranOnUiThread);
    EXPECT_GT(ticksAtEnd, 0);
    // The person under way when Stop came is finished, the next one is not started.
    EXPECT_EQ(calc.MemStat.rowCount(), 1);
    EXPECT_EQ(gridRows(), 1);
    EXPECT_TRUE(ui.progressLines.last().endsWith(attendance::StatRunTexts::load().stopped));
    EXPECT_TRUE(ui.infos().empty());
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_FALSE(OpRunning);
}

TEST_F(StatisticsCommandTest, WhatWentWrongIsToldAfterTheRun)
{
    GatedStages stages;
    stages.gate.release();
    install({nullptr, [&stages] { return &stages; }});

    // A failure in the second person: the first person's totals stay, the message comes after.
    stages.failOnUserid = QStringLiteral("2");
    ui.setNextAnswer(true);
    runAndWait();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("broken data of 2"));
    EXPECT_EQ(ui.infos()[0].icon, 2);
    EXPECT_TRUE(ui.progressLines.last().endsWith(QStringLiteral("broken data of 2")));
    EXPECT_EQ(calc.MemStat.rowCount(), 1);
    EXPECT_TRUE(window->ribbon().isEnabled());

    // Nobody in the departments: no progress window, the message, the earlier results kept, and the
    // grid shows them again with its columns.
    auto *grid = window->findChild<QTableView *>(QStringLiteral("cxGrid4"));
    ASSERT_NE(grid, nullptr);
    const int columnsBefore = grid->model()->columnCount();
    ui.progressShown = false;
    LoginUser.DeptList = QStringLiteral("7");
    ui.setNextAnswer(true);
    runAndWait();
    EXPECT_EQ(gridRows(), 1);
    EXPECT_EQ(grid->model()->columnCount(), columnsBefore);
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[1].message, QStringLiteral("选择的部门没有员工，请重新选择！"));
    EXPECT_EQ(ui.infos()[1].icon, 1);
    EXPECT_FALSE(ui.progressShown);
    EXPECT_EQ(calc.MemStat.rowCount(), 1);
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_FALSE(OpRunning);
}

TEST_F(StatisticsCommandTest, AStartAfterTheEndIsToldAndAsksNothing)
{
    install();
    window->statisticsBar().from->setDate(QDate(2026, 4, 1));
    window->command(QStringLiteral("S_Check"))->trigger();
    EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("开始日期晚于结束日期，请重新选择日期！")});
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_FALSE(runner.isBusy());
    EXPECT_TRUE(window->ribbon().isEnabled());
}

TEST_F(StatisticsCommandTest, RefusalAndMissingRightLeaveTheTablesAlone)
{
    install();
    ui.setNextAnswer(false);
    window->command(QStringLiteral("S_Check"))->trigger();
    EXPECT_FALSE(runner.isBusy());
    EXPECT_FALSE(ui.progressShown);
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_EQ(calc.MemStat.rowCount(), 0);

    setRightsCheck([](const QString &item) { return item != QLatin1String("S_Check"); });
    window->command(QStringLiteral("S_Check"))->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(calc.MemStat.rowCount(), 0);
    EXPECT_EQ(ui.questions().size(), 1u); // no second confirmation: refused before asking
}

TEST_F(StatisticsCommandTest, TheDepartmentComboChoosesThePeople)
{
    auto *trees = new personnel::MainDeptTrees(*window);
    install({.deptTrees = trees});
    QSqlQuery q(DM->ADOConnection1());
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Dept (Deptid, DeptName, SupDeptid) values (2, 'Sales', 1)")));
    ASSERT_TRUE(q.exec(QStringLiteral("Insert into Userinfo (Userid, Name, Deptid) values ('3', 'Three', 2)")));
    personnel::BuildDeptTree(trees->statistics(), DM->ADOConnection1(), personnel::LeavingNode::Never);
    personnel::useDeptTreeInCombo(window->statisticsBar().department, &trees->statistics());
    const QModelIndex root = trees->statistics().index(0, 0);
    const QModelIndex sales = trees->statistics().index(0, 0, root);
    ASSERT_EQ(trees->statistics().deptId(sales), 2);
    trees->statistics().setState(sales, 2);
    window->statisticsBar().department->setProperty("deptNode", QVariant::fromValue(QPersistentModelIndex(sales)));

    const attendance::DeptSelection selection = attendance::statisticsDeptSelection(trees, *window);
    EXPECT_EQ(selection.kind, attendance::DeptSelection::Kind::Node);
    EXPECT_EQ(selection.deptId, 2);
    EXPECT_TRUE(selection.checked);

    ui.setNextAnswer(true);
    runAndWait();
    EXPECT_EQ(calc.MemStat.rowCount(), 1); // only the person of Sales
}

} // namespace
