// The rights dialog's terminal side through the real main window offscreen: two simulated
// terminals over TCP, a person with rights on both, one terminal unticked. The person is deleted
// from that terminal only and uploaded to the other; the database keeps the rights on another
// operator's terminal.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/rights/FrmSetPower.h"
#include "personnel/forms/rights/RightsDialogs.h"
#include "personnel/params/AttParams.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimHost.h"
#include "terminals/forms/PeopleBatchOnTerminals.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace personnel;

// Two simulated terminals, 3 and 5, each already holding user 100, are served over TCP on
// loopback. The main window gets a real TerminalSide, so the rights dialog's batches go out over
// the network.
class RightsTerminalsWindow : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The language is written to the settings file before startUp() runs.
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));
        // Terminal numbers come from the keys of sims, so the machine number, the database's
        // ClientNumber and the server all share one number.
        for (auto &[number, sim] : sims) {
            // The key is copied through an init-capture, because a structured binding cannot be
            // captured directly before C++20.
            sim->withState([number = number](simterminal::SimState &s) {
                s.machineNo = quint32(number);
                s.model = QStringLiteral("K8");
                s.users[100].id = 100;
                s.users[100].name = QByteArray("Ann");
            });
            // One TCP server per simulated terminal; a null server stops the setup before any
            // database row points at it.
            servers[number] = host.startTcpServer(sim);
            ASSERT_NE(servers[number], nullptr);
        }

        // The TerminalSide is made from the window before the pages are installed, and the batch
        // runner below reaches it through the fixture.
        side = std::make_unique<terminals::TerminalSide>(*window);
        InstallDeptTrees(*window);
        page = InstallPersonnelPage(*window);
        InstallRightsDialogs(*window, *page,
                             [this](int code, const std::set<int> &terminals, const terminals::PeopleSelection &people,
                                    std::function<void()> then) {
                                 // Batches are handed to RunPeopleBatchOn on the real terminal
                                 // side, together with the continuation the dialog gives.
                                 return terminals::RunPeopleBatchOn(*side, code, terminals, people, std::move(then));
                             });
        ASSERT_NO_FATAL_FAILURE(startUp());
        core::LoginUser.DeptList = QStringLiteral("0,1");

        for (const auto &[number, server] : servers) {
            exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, FloorID) "
                                "values (%1, '%1', 'T%1', 1, '127.0.0.1', '%2', 1)")
                     .arg(number)
                     .arg(server->port()));
            exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (%1, %2)").arg(core::LoginUser.OPid).arg(number));
        }
        exec(QStringLiteral("insert into Userinfo (Userid, Name, Deptid, Pwd) values ('100', 'Ann', 1, '0042')"));
        for (int number : {3, 5, 9}) // 9: another operator's terminal
            exec(QStringLiteral("insert into UserPower (Userid, ClientNumber, PowerFlag) values ('100', %1, 0)").arg(number));
        window->show();
        window->personnelSearch().name->setText(QStringLiteral("Ann"));
        window->command(cmd::S_SearchU)->trigger();
        ASSERT_EQ(page->model().rowCount(), 1);
        window->personnelArea().people->selectRow(0);
    }
    // The terminal side is destroyed before the base teardown, the reverse of SetUp, where it was
    // made from the window.
    void TearDown() override
    {
        side.reset();
        MainWindowTest::TearDown();
    }

    std::set<int> rightsOf(const char *userid)
    {
        std::set<int> rights;
        QSqlQuery q(core::DM->ADOConnection1());
        q.exec(QStringLiteral("select ClientNumber from UserPower where Userid = '%1'").arg(QLatin1String(userid)));
        while (q.next())
            rights.insert(q.value(0).toInt());
        return rights;
    }

    simterminal::SimHost host;
    // The map holds the terminal numbers, visited in key order (3, then 5), each with its own
    // simulated terminal shared with its server.
    std::map<int, std::shared_ptr<simterminal::SimTerminal>> sims{{3, std::make_shared<simterminal::SimTerminal>()},
                                                                  {5, std::make_shared<simterminal::SimTerminal>()}};
    std::map<int, simterminal::SimTcpServer *> servers;
    std::unique_ptr<terminals::TerminalSide> side;
    PersonnelPage *page = nullptr;
};

TEST_F(RightsTerminalsWindow, UntickedTerminalLosesThePersonAndTheOtherGetsHim)
{
    // Terminal 3 starts empty, so user 100 found there afterwards can only have come from the
    // upload.
    sims[3]->withState([](simterminal::SimState &s) { s.users.clear(); }); // to see the upload
    // Each job the runner ends emits finished once; the spy counts them.
    QSignalSpy finished(&side->jobs(), &terminals::TerminalJobRunner::finished);
    testsupport::whenShown<TFrmSetPower>([](TFrmSetPower *dialog) {
        QTreeWidgetItem *group = dialog->cxTreeView1->topLevelItem(0);
        for (int i = 0; group && i < group->childCount(); ++i)
            if (group->child(i)->data(0, TFrmSetPower::ClientNumberRole).toInt() == 5)
                group->child(i)->setCheckState(0, Qt::Unchecked);
        dialog->S_OK->click();
    });
    window->command(cmd::S_SetPower)->trigger();

    // The wait allows up to 20 seconds for two finished jobs, the deletion on 5 and the upload to
    // 3, and an idle runner. On a timeout, the progress lines are printed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2 && !side->jobs().busy(); }, 20000))
        << ui.progressLines.join('|').toStdString();
    EXPECT_TRUE(ui.questions().empty()); // the dialog's OK was the question
    EXPECT_EQ(sims[5]->snapshot().users.count(100), 0u);
    EXPECT_EQ(sims[3]->snapshot().users.count(100), 1u);
    // Only terminal 5's right is removed; terminal 9, another operator's, keeps its right in the
    // database.
    EXPECT_EQ(rightsOf("100"), (std::set<int>{3, 9}));
}

} // namespace
