// The main window's real-time side offscreen: S_Start / S_End with the panel and the communication
// bar, and a pushed punch reaching the grid and the person panel with the mode off.

#include "terminals/forms/TerminalRealTime.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "support/forms/MainWindowTest.h"
#include "terminals/forms/RealTimePanel.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Tests the terminal tab's real-time mode on an offscreen main window. Each test builds a
// TerminalRealTime over the fixture's machine list, worker and job runner. It then triggers
// S_Start and S_End, switches ribbon tabs or emits a stored punch. Afterwards it checks the
// actions' enabled and checked states, the real-time panel, its poll timer, the live grid and the
// side panel.
class TerminalRealTimeForms : public testsupport::MainWindowTest {
protected:
    void TearDown() override
    {
        // The real-time object is built on the window, worker and runner, so it is destroyed
        // first: before the worker thread stops and before the base tear-down.
        realTime.reset();
        worker.shutdown(3000);
        MainWindowTest::TearDown();
    }

    MachineListModel list;
    TerminalWorker worker;
    TerminalJobRunner runner{worker};
    std::unique_ptr<TerminalRealTime> realTime;
};

TEST_F(TerminalRealTimeForms, StartAndEndSwitchThePanelAndTheCommunicationBar)
{
    // S_SyncTime gets an empty handler so that starting the mode has a bound command to disable
    // and ending it has one to enable again. S_ReadNewRec is left unbound, and the end of the test
    // shows that ending the mode leaves such a command off.
    window->bindCommand(QStringLiteral("S_SyncTime"), [] {});
    realTime = std::make_unique<TerminalRealTime>(*window, list, worker, runner);
    QAction *start = window->command(QStringLiteral("S_Start"));
    QAction *end = window->command(QStringLiteral("S_End"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(end->isChecked()) << "a disabled Stop is not drawn pressed";
    EXPECT_TRUE(window->realTimeArea().panel->isHidden());

    start->trigger();
    EXPECT_TRUE(realTime->monitor().isOn());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(end->isEnabled());
    EXPECT_TRUE(start->isChecked()); // the mode runs
    EXPECT_FALSE(window->realTimeArea().panel->isHidden());
    EXPECT_FALSE(window->command(QStringLiteral("S_SyncTime"))->isEnabled());
    // Polling runs only while the mode is on; S_End stops the timer again.
    EXPECT_TRUE(window->realTimeArea().pollTimer->isActive());

    end->trigger();
    EXPECT_FALSE(realTime->monitor().isOn());
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(start->isChecked());
    EXPECT_FALSE(end->isChecked());
    EXPECT_TRUE(window->command(QStringLiteral("S_SyncTime"))->isEnabled());
    EXPECT_FALSE(window->command(QStringLiteral("S_ReadNewRec"))->isEnabled()) << "no handler: stays off";
    EXPECT_FALSE(window->realTimeArea().pollTimer->isActive());
}

// Leaving for any other ribbon tab ends the real-time mode; the terminal tab keeps it.
TEST_F(TerminalRealTimeForms, EveryTabButTheTerminalsOneEndsTheMode)
{
    realTime = std::make_unique<TerminalRealTime>(*window, list, worker, runner);
    startUp();
    core::TRibbon &ribbon = window->ribbon();
    // tabIndex gives a negative index for a name it does not find, hence the assertion before the
    // index is used.
    const int terminalsTab = ribbon.tabIndex(QStringLiteral("dxRibbon1Tab6"));
    ASSERT_GE(terminalsTab, 0);
    for (const char *tab :
         {"dxRibbon1Tab2", "dxRibbon1Tab3", "dxRibbon1Tab4", "dxRibbon1Tab5", "dxRibbon1Tab7", "dxRibbon1Tab8"}) {
        SCOPED_TRACE(tab);
        const int index = ribbon.tabIndex(QString::fromLatin1(tab));
        ASSERT_GE(index, 0);
        // Each pass starts from the terminal tab, so S_Start runs there and only the switch to the
        // other tab can end the mode.
        ribbon.setCurrentTab(terminalsTab);
        window->command(QStringLiteral("S_Start"))->trigger();
        ASSERT_TRUE(realTime->monitor().isOn());
        ribbon.setCurrentTab(index);
        EXPECT_FALSE(realTime->monitor().isOn());
        EXPECT_TRUE(window->command(QStringLiteral("S_Start"))->isEnabled());
    }
    // Coming back to the terminal tab from another does not touch the mode.
    ribbon.setCurrentTab(terminalsTab);
    window->command(QStringLiteral("S_Start"))->trigger();
    ribbon.setCurrentTab(ribbon.tabIndex(QStringLiteral("dxRibbon1Tab2")));
    ribbon.setCurrentTab(terminalsTab);
    // The visit to Tab2 ended the mode, and returning to the terminal tab does not start it again.
    EXPECT_FALSE(realTime->monitor().isOn());
}

TEST_F(TerminalRealTimeForms, APushedPunchIsShownWithTheModeOff)
{
    realTime = std::make_unique<TerminalRealTime>(*window, list, worker, runner);
    LivePunch p;
    p.punch.Userid = QStringLiteral("42");
    p.punch.Checktime = *core::DbDateTime::parse(QStringLiteral("2024-05-06 08:00:00"));
    p.machineNo = 7;
    p.clientNumber = 1;
    p.pushed = true;
    // The punch comes in as the server's punchStored signal with the mode never started. Column 1
    // of the live grid holds the user id, and the side panel's R_Userid label shows the same id.
    emit realTime->server().punchStored(p);
    ASSERT_EQ(window->realTimeArea().liveGrid->model()->rowCount(), 1);
    EXPECT_EQ(window->realTimeArea().liveGrid->model()->index(0, 1).data().toString(), "42");
    // Adding a row does not reveal the model's hidden column.
    EXPECT_TRUE(window->realTimeArea().liveGrid->isColumnHidden(LiveGridModel::HiddenColumn));
    auto *userId = window->realTimeArea().sidePanel->findChild<QLabel *>(QStringLiteral("R_Userid"));
    ASSERT_TRUE(userId);
    EXPECT_EQ(userId->text(), "42");
}

} // namespace
