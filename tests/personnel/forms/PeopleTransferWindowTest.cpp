// People between the personnel grid and a simulated terminal on 127.0.0.1, through the real main
// window offscreen: people selected on the grid are uploaded (S_UPUser), a backup (S_DownUser)
// gives a person a right the grid shows at once, and a deletion with the terminal box (S_DelU)
// removes the people from the database and from the terminal.

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/PersonnelTransfers.h"
#include "support/ProgramState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/simterminal/SimHost.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace personnel;

constexpr int kJobWaitMs = 30000;

class PeopleTransferWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        core::SureChecked = 2;
        testsupport::markStartedBefore();
        sim->withState([](simterminal::SimState &s) {
            s.machineNo = 1;
            s.model = QStringLiteral("LJ82");
            s.users[3] = simterminal::SimUser{3, QString(), std::nullopt, QByteArray("P3"), false};
        });
        server = host.startTcpServer(sim);
        ASSERT_NE(server, nullptr);

        dm = std::make_unique<core::TDM>();
        window = std::make_unique<core::TFrmMain>();
        side = std::make_unique<terminals::TerminalSide>(*window);
        InstallDeptTrees(*window);
        page = InstallPersonnelPageWithTransfers(*window, side->drivers());
        ASSERT_EQ(window->FormCreate(), std::nullopt);
        ASSERT_TRUE(core::MainState.DBConnected);
        core::LoginUser.DeptList = QStringLiteral("0,1");
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));

        exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort) "
                            "VALUES (1, '1', 'Gate', 1, '127.0.0.1', '%1')")
                 .arg(server->port()));
        exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (%1, 1)").arg(core::LoginUser.OPid));
        for (int id : {1, 2, 3})
            exec(QStringLiteral("INSERT INTO Userinfo (Userid, UserCode, Name, Cardnum, Deptid, MgFlag) "
                                "VALUES ('%1', '%1', 'P%1', '', 1, 1)")
                     .arg(id));
        for (int id : {1, 2}) // 3 holds no right on the terminal yet
            exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES ('%1', 1, 1)").arg(id));
        terminals::MachineListModel &list = side->machineList();
        ASSERT_TRUE(list.FillMachineList(core::DM->ADOConnection1(), terminals::MachineListScope::OperatorTerminals,
                                         core::LoginUser.OPid));
        ASSERT_EQ(list.rowCount(), 1);
        ASSERT_TRUE(list.item(0).checked);
        window->show();

        window->personnelSearch().name->setText(QStringLiteral("P"));
        window->command(cmd::S_SearchU)->trigger();
        ASSERT_EQ(page->model().rowCount(), 3);
    }
    void TearDown() override
    {
        side.reset();
        window.reset();
        dm.reset();
        core::startupHooks() = core::StartupHooks{};
        core::Closing = false;
        core::OpRunning = false;
        core::SureChecked = 2;
    }

    void exec(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    void selectPeople(const QStringList &ids)
    {
        QTableView *grid = window->personnelArea().people;
        grid->clearSelection();
        for (const QString &id : ids) {
            const int row = page->model().rowOf(id);
            ASSERT_GE(row, 0) << id.toStdString();
            grid->selectionModel()->select(page->model().index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        ASSERT_EQ(page->selectedUserids(), ids);
    }
    // Triggers the command and waits for the terminal job it starts.
    void runJob(const QString &command)
    {
        QSignalSpy finished(&side->jobs(), &terminals::TerminalJobRunner::finished);
        window->command(command)->trigger();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(kJobWaitMs)) << command.toStdString();
        EXPECT_FALSE(finished[0][0].toBool()) << "not stopped";
    }
    std::set<quint64> terminalUsers()
    {
        std::set<quint64> ids;
        sim->withState([&](simterminal::SimState &s) {
            for (const auto &[id, user] : s.users)
                ids.insert(id);
        });
        return ids;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *server = nullptr;
    std::unique_ptr<core::TDM> dm;
    std::unique_ptr<core::TFrmMain> window;
    std::unique_ptr<terminals::TerminalSide> side;
    PersonnelPage *page = nullptr;
};

TEST_F(PeopleTransferWindow, SelectedPeopleGoToTheTerminalAndLeaveItWithTheirDeletion)
{
    selectPeople({QStringLiteral("1"), QStringLiteral("2")});
    ui.setNextAnswer(true); // the batch's confirmation
    runJob(cmd::S_UPUser);
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{1, 2, 3}));

    // The backup gives 3 a right on the terminal; the grid shows it without being asked.
    EXPECT_TRUE(page->model().terminalsOf(QStringLiteral("3")).isEmpty());
    ui.setNextAnswer(true);
    runJob(cmd::S_DownUser);
    EXPECT_EQ(page->model().terminalsOf(QStringLiteral("3")), QStringLiteral("1"));

    selectPeople({QStringLiteral("1"), QStringLiteral("2")});
    ui.setNextAnswer(true, true); // delete them, and from the terminals too
    runJob(cmd::S_DelU);
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{3}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid IN ('1', '2')")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UserPower WHERE ClientNumber = 1")), 1);
    ASSERT_EQ(page->model().rowCount(), 1);
    EXPECT_EQ(page->model().person(0).Userid, QStringLiteral("3"));
}

} // namespace
