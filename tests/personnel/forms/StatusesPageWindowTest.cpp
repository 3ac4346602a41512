// The statuses page in the real main window with two simulated terminals over TCP: the page shows
// the terminal list, and "send statuses to terminals" reaches the terminals checked on it only.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/ReferencePages.h"
#include "personnel/forms/SettingsPages.h"
#include "support/forms/MainWindowTest.h"
#include "support/simterminal/SimHost.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Builds the real main window with the terminal side and the settings pages, then registers two
// simulated terminals that listen on local TCP ports and are both assigned to the logged-in
// operator. The pages' send-status-names action is wired to a batch command run through the
// terminal drivers. The test opens the statuses page, unticks one terminal in the shared list,
// confirms the send, and waits for the job runner to finish. It then reads the status names each
// simulated terminal holds, and kJobWaitMs bounds that wait.
constexpr int kJobWaitMs = 30000;

class StatusesPageWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        side = std::make_unique<terminals::TerminalSide>(*window);
        SettingsPagesWiring wiring;
        // The page's send button reaches the terminals only through this lambda, which runs
        // UpdateStatusNames through the drivers of the fixture's terminal side.
        wiring.sendStatusNames = [this] { side->drivers().RunBatchCommand(terminals::batch::UpdateStatusNames); };
        pages = InstallSettingsPages(*window, std::move(wiring));
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));
        // n is the terminal number (1 and 2) and at its index in sims, so terminal 2 is driven by
        // sims[1] and answers as machine 2.
        for (int n = 1; n <= 2; ++n) {
            const int at = n - 1;
            sims[at]->withState([n](simterminal::SimState &s) { s.machineNo = n; });
            simterminal::SimTcpServer *server = host.startTcpServer(sims[at]);
            ASSERT_NE(server, nullptr);
            exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, DeviceType) "
                                "VALUES (%1, '%1', 'Gate %1', 1, '127.0.0.1', '%2', 0)")
                     .arg(n)
                     .arg(server->port()));
            // Filling the list with the OperatorTerminals scope for this operator needs these
            // links, so both terminals must be tied to the operator before the list is filled.
            exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (%1, %2)").arg(core::LoginUser.OPid).arg(n));
        }
        ASSERT_TRUE(side->machineList().FillMachineList(core::DM->ADOConnection1(), terminals::MachineListScope::OperatorTerminals,
                                                        core::LoginUser.OPid));
        // Both rows must be loaded before the test changes any checkbox on them.
        ASSERT_EQ(side->machineList().rowCount(), 2);
        window->show();
    }
    void TearDown() override
    {
        // The terminal side is destroyed before the base teardown, while the window it was built
        // on still exists.
        side.reset();
        MainWindowTest::TearDown();
    }

    QByteArray namesOn(int at)
    {
        QByteArray names;
        // The copy is taken inside withState; an empty result means no status names reached that
        // terminal.
        sims[at]->withState([&names](simterminal::SimState &s) { names = s.statusNames; });
        return names;
    }

    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sims[2] = {std::make_shared<simterminal::SimTerminal>(),
                                                         std::make_shared<simterminal::SimTerminal>()};
    std::unique_ptr<terminals::TerminalSide> side;
    SettingsPages pages;
};

TEST_F(StatusesPageWindowTest, ThePageShowsTheTerminalListAndSendsToItsCheckedTerminalsOnly)
{
    window->command(cmd::S_Status)->trigger();
    TStatusPage &page = *pages.statuses;
    ASSERT_TRUE(page.isVisible());
    QTreeView *list = window->terminalListPanel().terminals;
    EXPECT_TRUE(page.isAncestorOf(list));
    EXPECT_TRUE(list->isVisible());
    EXPECT_GT(list->height(), 0);

    side->machineList().setChecked(1, false); // the operator unticks the second terminal on the page
    ASSERT_TRUE(page.Button8->isEnabled());
    QSignalSpy finished(&side->jobs(), &terminals::TerminalJobRunner::finished);
    // Answers yes to the confirmation the send button asks before it starts the job.
    ui.setNextAnswer(true);
    page.Button8->click();
    // The job may already have finished during the click, so the count is checked before waiting
    // for the signal.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(kJobWaitMs));
    EXPECT_FALSE(namesOn(0).isEmpty());
    EXPECT_TRUE(namesOn(1).isEmpty());
}

} // namespace
