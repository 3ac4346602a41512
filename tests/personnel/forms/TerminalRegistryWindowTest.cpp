// The terminal registry through the real main window offscreen: a terminal added from the add
// panel and tested against a simulated terminal over TCP, modified in TFrmNew and put into a
// group, the list narrowed by the device-group tree, a group added through TFrmDGroup, and the
// terminal deleted.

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
#include "personnel/forms/DeviceGroupEditor.h"
#include "personnel/forms/FrmDGroup.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/trees/DeviceGroups.h"
#include "support/GateTerminal.h"
#include "support/QtPrinters.h"
#include "support/face/FakeFaceServer.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimClientConnector.h"
#include "support/simterminal/SimHost.h"
#include "support/simterminal/SimUdpResponder.h"
#include "terminals/face/FaceLiveRecords.h"
#include "terminals/forms/FaceSide.h"
#include "terminals/forms/FrmChSid.h"
#include "terminals/forms/FrmNew.h"
#include "terminals/forms/FrmUDPSet.h"
#include "terminals/forms/Ipv4LineEdit.h"
#include "terminals/forms/TerminalRealTime.h"
#include "terminals/forms/TerminalRegistryPanel.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/protocol/Record.h"
#include "terminals/worker/TerminalJobRunner.h"

#include "platform/IniFile.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTreeView>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using namespace terminals;

// Drives the terminal registry through the real main window, which starts with Chinese set in the
// ini, a simulated gate terminal served over TCP, and the terminal side, department trees and
// device-group editor installed on it. Helpers read one SQL value, find device-group nodes by
// their stored name, click them, wait for a list row to come online, fill the add panel for the
// gate, and register a client-mode terminal "Yard" whose simulated terminal then connects to the
// application's own server. The tests trigger window commands and answer the dialogs they open
// through whenShown callbacks; answers to questions are queued with ui.setNextAnswer. Results are
// checked in the machine list model, the server's connections and the database rows, and the
// messages and questions ui recorded are checked as well.
class TerminalRegistryWindow : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The language is written before startUp so the window comes up with the Chinese texts the
        // tests compare against.
        core::openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("Chinese"));
        // A null server means the simulated gate could not listen, and every test here needs it.
        server = testsupport::startGateTerminal(host, sim);
        ASSERT_NE(server, nullptr);

        side = std::make_unique<TerminalSide>(*window);
        personnel::InstallDeptTrees(*window);
        personnel::InstallDeviceGroupEditor(*window, side->registry());
        ASSERT_NO_FATAL_FAILURE(startUp());
        window->show();
    }
    void TearDown() override
    {
        // The terminal side goes before the base teardown tears the window down.
        side.reset();
        MainWindowTest::TearDown();
    }

    QString value(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0).toString();
    }
    QTreeWidgetItem *groupNode(const QString &stored)
    {
        QTreeWidget *tree = window->terminalListPanel().deviceGroups;
        QTreeWidgetItem *root = tree->topLevelItem(0);
        // Only the direct children of the first top-level item are searched, matched on the name
        // stored under DeviceGroupNameRole rather than the shown text; the result is null when no
        // child matches.
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->data(0, personnel::DeviceGroupNameRole).toString() == stored)
                return root->child(i);
        return nullptr;
    }
    void clickGroup(QTreeWidgetItem *node)
    {
        QTreeWidget *tree = window->terminalListPanel().deviceGroups;
        // ASSERT in this void helper returns only from the helper, so the calling test goes on
        // after the failure is recorded.
        ASSERT_NE(node, nullptr);
        tree->setCurrentItem(node);
        emit tree->itemClicked(node, 0); // as a click on the node does

    }
    bool waitOnline(int row)
    {
        // A row counts as online only when no job is running, the row exists and its Online
        // subitem reads "1"; the check is polled for up to 10 seconds.
        return QTest::qWaitFor([&] { return !side->jobs().busy() && list().rowCount() > row
                                            && list().subItem(row, subitem::Online) == QLatin1String("1"); },
                               10000);
    }
    MachineListModel &list() { return side->machineList(); }
    // The add panel filled for terminal "Gate" over TCP to the simulated terminal.
    void fillPanelForGate(const QString &terminalNumber, const QString &machineNumber)
    {
        panel().E_ID->setText(terminalNumber);
        panel().E_SID->setText(machineNumber);
        panel().E_Name->setText(QStringLiteral("Gate"));
        panel().links.tcp->setChecked(true);
        panel().E_IP->setText(QStringLiteral("127.0.0.1"));
        // The port is the one the simulated gate server got in SetUp.
        panel().edt1->setText(QString::number(server->port()));
    }
    TerminalRegistryPanel &panel() { return side->registry(); }
    // Terminal 4 "Yard" (machine number 9) added in client mode, and its simulated terminal
    // connecting to the server that the registration started (null when something failed).
    simterminal::SimClientConnector *addClientModeYard()
    {
        core::BaseSet.NETPort = 0; // the server takes any free port
        panel().E_ID->setText(QStringLiteral("4"));
        panel().E_SID->setText(QStringLiteral("9"));
        panel().E_Name->setText(QStringLiteral("Yard"));
        panel().links.serverPeer->setChecked(true);
        ui.setNextAnswer(false); // no rights offered
        QTest::mouseClick(panel().btn17, Qt::LeftButton);
        TerminalServer &server = side->realTime().server();
        EXPECT_TRUE(server.isActive()) << "a client-mode terminal starts the server";
        EXPECT_FALSE(side->jobs().busy()) << "a client-mode terminal is not tested";
        // Returns null so the caller's ASSERT stops the test; the EXPECTs above have already
        // recorded why.
        if (!server.isActive())
            return nullptr;
        // The simulated terminal answers as machine 9, matching E_SID, so the server binds its
        // connection under "9".
        yard->withState([](simterminal::SimState &s) { s.machineNo = 9; });
        simterminal::SimClientOptions options;
        // Keep-alive binding and a 50 ms reconnect delay make a dropped connection come back
        // quickly, which the deletion test waits for.
        options.bindWithKeepAlive = true;
        options.reconnectDelayMs = 50;
        return host.startClient(yard, server.port(), options);
    }
    bool connectedAs(const QString &machineId)
    {
        // True when any current server connection has been bound to this machine id text.
        for (const PeerInfo &peer : side->realTime().server().connections())
            if (peer.machineIdText == machineId)
                return true;
        return false;
    }

    simterminal::SimHost host;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    std::shared_ptr<simterminal::SimTerminal> yard = std::make_shared<simterminal::SimTerminal>();
    simterminal::SimTcpServer *server = nullptr;
    std::unique_ptr<TerminalSide> side;
};

TEST_F(TerminalRegistryWindow, AddTestModifyGroupAndDeleteATerminal)
{
    // Add from the panel: "001" becomes 1; rights for the operator's people are offered.
    window->command(QStringLiteral("S_AddC"))->trigger();
    // Leading zeros are entered on purpose: "001" and "007" are expected to be stored as 1 and 7.
    fillPanelForGate(QStringLiteral("001"), QStringLiteral("007"));
    EXPECT_EQ(panel().edt2->echoMode(), QLineEdit::Password);
    ui.setNextAnswer(true);
    QTest::mouseClick(panel().btn17, Qt::LeftButton);
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().item(0).caption(), QStringLiteral("1[Gate]"));
    EXPECT_EQ(value(QStringLiteral("select Clientid from FingerClient where ClientNumber = 1")), QStringLiteral("7"));
    // The operator log gets exactly one entry for adding terminal 1.
    EXPECT_EQ(value(QStringLiteral("select count(*) from OPLog where OPlog = '增加终端 1'")), QStringLiteral("1"));
    ASSERT_TRUE(waitOnline(0)) << "the connection test reaches the simulated terminal";
    // The model K8 can only come from the simulated terminal's reply to the connection test.
    EXPECT_EQ(list().subItem(0, subitem::Model), QStringLiteral("K8"));

    // The same numbers again: Msg86 before any question, nothing written.
    QTest::mouseClick(panel().btn17, Qt::LeftButton);
    // Adding the same numbers again is refused with a message, and ui.infos records it.
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("机器编号或机器序号已经存在！"));

    // Modify: a new name and the second group.
    testsupport::whenShown<TFrmNew>([](TFrmNew *dialog) {
        EXPECT_FALSE(dialog->E_ID->isEnabled());
        EXPECT_EQ(dialog->E_SID->text(), QStringLiteral("7"));
        EXPECT_EQ(dialog->E_IP->text(), QStringLiteral("127.0.0.1"));
        dialog->E_Name->setText(QStringLiteral("Front"));
        // The group is chosen by the data stored with it, not by its shown caption.
        dialog->E_Group->setCurrentIndex(dialog->E_Group->findData(QStringLiteral("DeviceGroup2")));
        QTest::mouseClick(dialog->S_OK, Qt::LeftButton);
    });
    window->command(QStringLiteral("S_ModifyC"))->trigger();
    EXPECT_EQ(value(QStringLiteral("select ClientName from FingerClient where ClientNumber = 1")), QStringLiteral("Front"));
    // FloorID holds the id that DeviceGroupId finds for the group's stored name.
    EXPECT_EQ(value(QStringLiteral("select FloorID from FingerClient where ClientNumber = 1")),
              QString::number(*personnel::DeviceGroupId(core::DM->ADOConnection1(), QStringLiteral("DeviceGroup2"))));
    ASSERT_EQ(list().rowCount(), 1);
    EXPECT_EQ(list().item(0).caption(), QStringLiteral("1[Front]"));
    ASSERT_TRUE(waitOnline(0));

    // The tree narrows the list to a group; the root shows all again.
    clickGroup(groupNode(QStringLiteral("DeviceGroup3")));
    EXPECT_EQ(list().rowCount(), 0);
    clickGroup(groupNode(QStringLiteral("DeviceGroup2")));
    EXPECT_EQ(list().rowCount(), 1);
    clickGroup(window->terminalListPanel().deviceGroups->topLevelItem(0));
    EXPECT_EQ(list().rowCount(), 1);

    // A group added through the tree's popup reaches the tree and the add panel's combo.
    testsupport::whenShown<personnel::TFrmDGroup>([](personnel::TFrmDGroup *dialog) {
        // The quote and comment marks check that the name is kept as typed; the second entry
        // differs only in letter case and is refused, as the message checked below shows.
        dialog->Edit1->setText(QStringLiteral("Gate'; --"));
        QTest::mouseClick(dialog->S_OK, Qt::LeftButton);
        dialog->Edit1->setText(QStringLiteral("gate'; --")); // the same name in other letters
        QTest::mouseClick(dialog->S_OK, Qt::LeftButton);
        // The dialog stays open after each OK, so it is closed here once both names have been
        // tried.
        dialog->reject();
    });
    QMenu *menu = window->terminalListPanel().deviceGroups->findChild<QMenu *>(QStringLiteral("dxPopupMenu5"));
    ASSERT_NE(menu, nullptr);
    // On the root only adding and finding are offered; on a group everything.
    QTreeWidget *tree = window->terminalListPanel().deviceGroups;
    // Emitting the context-menu request lets the panel enable the actions that fit the current
    // node; the menu is then hidden and the enabled actions' object names are returned.
    const auto offered = [&](QTreeWidgetItem *node) {
        tree->setCurrentItem(node);
        emit tree->customContextMenuRequested(QPoint(1, 1));
        menu->hide();
        QStringList names;
        for (QAction *a : menu->actions())
            if (a->isEnabled())
                names << a->objectName();
        return names;
    };
    EXPECT_EQ(offered(tree->topLevelItem(0)), (QStringList{"S_Addgroup", "S_searchgroup"}));
    EXPECT_EQ(offered(groupNode(QStringLiteral("DeviceGroup1"))).size(), 4);
    // Triggering the action opens TFrmDGroup, which the whenShown callback above fills and closes.
    menu->findChild<QAction *>(QStringLiteral("S_Addgroup"))->trigger();
    EXPECT_NE(groupNode(QStringLiteral("Gate'; --")), nullptr);
    EXPECT_GE(panel().groupCombo()->findData(QStringLiteral("Gate'; --")), 0);
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("The group name has exists."));

    // Delete: asked, then every row of the terminal goes.
    ui.setNextAnswer(true);
    ASSERT_TRUE(window->command(QStringLiteral("S_DelC"))->isEnabled());
    window->command(QStringLiteral("S_DelC"))->trigger();
    // Exactly two questions were asked: the rights offered when adding, then the delete
    // confirmation.
    ASSERT_EQ(ui.questions().size(), 2u); // the rights offered on adding, then this one
    EXPECT_EQ(list().rowCount(), 0);
    // The terminal's rows in all three tables must be gone, and the streamed table name identifies
    // which one failed.
    for (const char *table : {"FingerClient", "OpClient", "UserPower"})
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1 where ClientNumber = 1").arg(QLatin1String(table))),
                  QStringLiteral("0"))
            << table;
    EXPECT_EQ(value(QStringLiteral("select count(*) from OPLog where OPlog = '删除终端 1'")), QStringLiteral("1"));
}

TEST_F(TerminalRegistryWindow, IncompleteInputAndRightsAreRefused)
{
    panel().E_ID->setText(QStringLiteral("1"));
    // 4294967296 is 2^32, one past the 32-bit unsigned range, and neither IP nor link is set; the
    // add is refused as incomplete and nothing is written.
    panel().E_SID->setText(QStringLiteral("4294967296"));
    panel().E_Name->setText(QStringLiteral("Gate"));
    QTest::mouseClick(panel().btn17, Qt::LeftButton);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("终端信息输入不完整！"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from FingerClient")), QStringLiteral("0"));

    // The rights check now denies only S_DelC, so deleting is refused with a message before any
    // question is asked.
    core::setRightsCheck([](const QString &item) { return item != QStringLiteral("S_DelC"); });
    window->command(QStringLiteral("S_DelC"))->trigger();
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("没有操作权限！"));
    EXPECT_TRUE(ui.questions().empty());
}

TEST_F(TerminalRegistryWindow, TheFaceTypeOffersTheSerialOfTheFaceTerminalThatConnectedLast)
{
    testsupport::FakeFaceServer faceServer;
    faceServer.addDevice(QStringLiteral("FACE-SN-9"), QStringLiteral("10.1.2.3"));
    FaceSide faceSide(*side, faceServer);
    faceServer.connectDevice(QStringLiteral("10.1.2.3"), 8000, QStringLiteral("admin"), QString());
    // Waits until the live records have noted FACE-SN-9 as the serial of the last face terminal
    // that connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return faceSide.liveRecords().lastConnectedSerial() == QLatin1String("FACE-SN-9"); }, 5000));

    // Switching to the face type puts that serial into F_IP; after the operator types there,
    // switching again leaves the typed text in place.
    panel().E_Type->setCurrentIndex(1);
    EXPECT_EQ(panel().F_IP->text(), QStringLiteral("FACE-SN-9"));
    panel().E_Type->setCurrentIndex(0);
    panel().F_IP->setText(QStringLiteral("TYPED"));
    panel().E_Type->setCurrentIndex(1);
    EXPECT_EQ(panel().F_IP->text(), QStringLiteral("TYPED")) << "what the operator typed stays";
}

TEST_F(TerminalRegistryWindow, DeletingAConnectedClientModeTerminalClosesItsConnectionAndDropsItsPushes)
{
    simterminal::SimClientConnector *client = addClientModeYard();
    ASSERT_NE(client, nullptr);
    TerminalServer &server = side->realTime().server();
    const auto bound = [this] { return connectedAs(QStringLiteral("9")); };
    ASSERT_TRUE(QTest::qWaitFor(bound, 10000));
    // The connect count is taken once the terminal is bound, so the reconnect after deletion can
    // be detected.
    const int connectsBefore = client->connects();

    ui.setNextAnswer(true);
    window->command(QStringLiteral("S_DelC"))->trigger();
    EXPECT_EQ(value(QStringLiteral("select count(*) from FingerClient")), QStringLiteral("0"));
    // The server closed the connection: the terminal comes back as a new connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client->connects() > connectsBefore && bound(); }, 10000));

    // The spy starts after the reconnect, so it sees only frames the server dropped from then on.
    QSignalSpy dropped(&server, &TerminalServer::frameDropped);
    AttendanceRecord punch;
    punch.userId = 42;
    punch.seconds = RecordSeconds(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    punch.verifyMode = 1;
    // host.call runs the punch where the simulated host runs its terminals.
    host.call([&] { client->punch(punch); });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Waits for a dropped-frame report whose first argument mentions a pushed record.
            for (const QList<QVariant> &args : dropped)
                if (args.at(0).toString().contains(QLatin1String("pushed record")))
                    return true;
            return false;
        },
        10000));
    // The punch from the deleted terminal must not be stored as attendance.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Checkinout")), QStringLiteral("0"));
}

TEST_F(TerminalRegistryWindow, FoundTerminalPrefillsThePanelAndIsSetUpOverLoopback)
{
    simterminal::SimUdpResponder responder;
    ASSERT_TRUE(responder.bind());
    simterminal::SimUdpTerminal found;
    found.machineNo = 31;
    found.mode = 2; // a client
    found.serverPort = 5012;
    responder.addTerminal(found);
    // The responder answers twice and sends a truncated reply; the search must still list the
    // terminal once.
    responder.setOptions({.answerTwice = true, .truncatedReply = true, .foreignSender = false});
    platform::IniFile &ini = window->attIni();
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("TargetAddress"), QStringLiteral("127.0.0.1"));
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("TargetPort"), QString::number(responder.port()));
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("BindAddress"), QStringLiteral("127.0.0.1"));
    // Reply port 0 lets the search bind any free port on the loopback address.
    ini.writeString(QStringLiteral("UDP"), QStringLiteral("ReplyPort"), QStringLiteral("0"));

    QTreeWidget *list = window->terminalListPanel().foundTerminals;
    QTest::mouseClick(panel().btn18, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 1; }, 5000));
    EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("31"));
    // Mode 2 is shown in column 10 as "Client+DDNS".
    EXPECT_EQ(list->topLevelItem(0)->text(10), QStringLiteral("Client+DDNS"));
    // The set-up button stays disabled until a found terminal is selected.
    EXPECT_FALSE(panel().btn19->isEnabled());

    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(panel().btn19->isEnabled());
    EXPECT_EQ(panel().E_ID->text(), QStringLiteral("1"));
    EXPECT_EQ(panel().E_SID->text(), QStringLiteral("31"));
    EXPECT_TRUE(panel().links.serverPeer->isChecked());
    EXPECT_EQ(panel().edt1->text(), QStringLiteral("5012"));
    // The address comes from the simulated terminal's reply; the test sets none.
    EXPECT_EQ(panel().E_IP->text(), QStringLiteral("192.168.1.201"));

    QSignalSpy applied(&responder, &simterminal::SimUdpResponder::settingApplied);
    testsupport::whenShown<TFrmUDPSet>([](TFrmUDPSet *dialog) {
        EXPECT_EQ(dialog->Edit3->text(), QStringLiteral("31"));
        dialog->Edit4->setText(QStringLiteral("10.0.0"));                 // three parts: refused with a message
        QTest::mouseClick(dialog->B_Set, Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        dialog->Edit1->setText(QStringLiteral("admin"));
        dialog->Edit2->setText(QStringLiteral("68093"));
        dialog->Edit4->setText(QStringLiteral("10.0.0.31"));
        QTest::mouseClick(dialog->B_Set, Qt::LeftButton);
        // After a send the name and password fields are cleared.
        EXPECT_TRUE(dialog->Edit1->text().isEmpty());
        EXPECT_TRUE(dialog->Edit2->text().isEmpty());
    });
    QTest::mouseClick(panel().btn19, Qt::LeftButton);
    ASSERT_FALSE(ui.infos().empty());
    // The first recorded message is the refusal of the three-part address.
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("设置信息输入不正确，请检查后重试！"));
    // The setting may already have been applied before the wait starts, so the spy's contents are
    // checked too.
    ASSERT_TRUE(applied.wait(5000) || !applied.isEmpty());
    // The terminal acknowledges twice; a new search lists it after both were read.
    QTest::mouseClick(panel().btn18, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 1 && list->topLevelItem(0)->text(4) == QLatin1String("10.0.0.31"); }, 5000));
    // The terminal acknowledged twice, yet the completion message must have been shown only once.
    const auto acknowledgements = std::count_if(ui.infos().begin(), ui.infos().end(), [](const auto &info) {
        return info.message == QStringLiteral("设置完成，请重新搜索设备，进行确认。");
    });
    EXPECT_EQ(acknowledgements, 1);
    // The credentials reached the terminal in one setting only, the refused attempt sent nothing.
    EXPECT_EQ(responder.receivedCredentials().size(), 1u);
}

TEST_F(TerminalRegistryWindow, AClientModeTerminalStaysBoundUnderTheNumberSetFromTheListMenu)
{
    simterminal::SimClientConnector *client = addClientModeYard();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return connectedAs(QStringLiteral("9")); }, 10000));
    const int connects = client->connects();
    QTreeView *view = window->terminalListPanel().terminals;
    ASSERT_EQ(list().rowCount(), 1);
    // The menu acts on the current row, so row 0 is selected first.
    view->setCurrentIndex(view->model()->index(0, 0));
    auto *menu = view->findChild<QMenu *>(QStringLiteral("dxPopupMenu1"));
    ASSERT_NE(menu, nullptr);
    QAction *machineNumber = menu->findChild<QAction *>(QStringLiteral("dxbrbtn1"));
    ASSERT_NE(machineNumber, nullptr);
    // Waits up to 10 seconds until no operation is flagged as running and the job runner is idle.
    const auto idle = [this] { return QTest::qWaitFor([this] { return !core::OpRunning && !side->jobs().busy(); }, 10000); };

    // whenShown returns a flag that is set once the callback has run, and the wait below reads it.
    const auto changed = testsupport::whenShown<TfrmChSid>([](TfrmChSid *dialog) {
        EXPECT_EQ(dialog->edt1->text(), QStringLiteral("9"));
        dialog->edt1->setText(QStringLiteral("21"));
        dialog->btn2->click();
        // The dialog may close itself after a successful change; it is rejected only if it is
        // still open.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The menu is not shown; aboutToShow is emitted so its actions are brought up to date before
    // one is triggered.
    emit menu->aboutToShow();
    machineNumber->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *changed; }, 10000));
    ASSERT_TRUE(idle());
    EXPECT_EQ(yard->machineNo(), 21u);
    EXPECT_TRUE(connectedAs(QStringLiteral("21"))) << "the server binds the connection to the new number";
    EXPECT_FALSE(connectedAs(QStringLiteral("9")));
    // The connect count is unchanged, so the number was rebound on the existing connection.
    EXPECT_EQ(client->connects(), connects) << "on the same connection";
    EXPECT_EQ(list().subItem(0, subitem::Online), QStringLiteral("1"));

    // Opened again at once, the dialog reads the new number back from the terminal.
    const auto reread = testsupport::whenShown<TfrmChSid>([](TfrmChSid *dialog) {
        EXPECT_EQ(dialog->edt1->text(), QStringLiteral("21"));
        dialog->reject();
    });
    emit menu->aboutToShow();
    machineNumber->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *reread; }, 10000)) << "the second click opens the dialog";
    ASSERT_TRUE(idle());
    EXPECT_TRUE(connectedAs(QStringLiteral("21")));
}

TEST_F(TerminalRegistryWindow, TheAddPanelsButtonsSpeakChinese)
{
    // The add panel's buttons carry their Chinese captions because SetUp chose Chinese.
    EXPECT_EQ(panel().btn17->text(), QStringLiteral("添加"));
    EXPECT_EQ(panel().btn22->text(), QStringLiteral("关闭"));
}

// At 1366x768 in English the modify dialog shows every caption and field whole: no field narrower
// than it asks to be, no caption cut.
TEST_F(TerminalRegistryWindow, TheModifyDialogShowsItsEnglishCaptionsAndFieldsWhole)
{
    fillPanelForGate(QStringLiteral("1"), QStringLiteral("7"));
    // No rights are offered, so only the add itself is recorded.
    ui.setNextAnswer(false);
    QTest::mouseClick(panel().btn17, Qt::LeftButton);
    ASSERT_TRUE(waitOnline(0));
    // The language changes after the terminal is added, so the modify dialog is built with English
    // texts.
    core::setCurrentLanguage(QStringLiteral("English"));

    // Both terminal types are checked, since the dialog's fields differ between them.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        testsupport::whenShown<TFrmNew>([type](TFrmNew *dialog) {
            dialog->E_Type->setCurrentIndex(type);
            // Posted events are delivered so that the layout change from the type switch is
            // applied before widths are measured.
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(dialog->E_Type->itemText(0), QStringLiteral("Fingerprint and card"));
            int checked = 0;
            // Only labels, buttons, combos and line edits visible within the dialog are measured.
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                if (!w->isVisibleTo(dialog) || !(qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                                                   || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)))
                    continue;
                if (w->objectName().startsWith(QLatin1String("I_Caption")) || w->objectName() == QLatin1String("L_Caption"))
                    continue; // the caption bar's pictures and title
                ++checked;
                // A widget narrower than its size hint would cut its text, and its object name is
                // printed with the failure.
                EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
            }
            // At least ten widgets must be measured, so the width check cannot pass on an almost
            // empty dialog.
            EXPECT_GE(checked, 10);
            EXPECT_LE(dialog->width(), 1366);
            EXPECT_LE(dialog->height(), 768);
            dialog->reject();
        });
        window->command(QStringLiteral("S_ModifyC"))->trigger();
    }
}

// The modify dialog moves a client-mode terminal's connection to its new number, as the list
// menu does, instead of closing it: the terminal goes on pushing on the same connection.
TEST_F(TerminalRegistryWindow, AClientModeTerminalRenumberedInTheDialogKeepsPushing)
{
    simterminal::SimClientConnector *client = addClientModeYard();
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return connectedAs(QStringLiteral("9")); }, 10000));
    const int connects = client->connects();
    ASSERT_EQ(list().rowCount(), 1);

    // The terminal was given its new number on its keypad; the operator now records it.
    yard->withState([](simterminal::SimState &s) { s.machineNo = 21; });
    testsupport::whenShown<TFrmNew>([](TFrmNew *dialog) {
        EXPECT_EQ(dialog->E_SID->text(), QStringLiteral("9"));
        dialog->E_SID->setText(QStringLiteral("21"));
        QTest::mouseClick(dialog->S_OK, Qt::LeftButton);
    });
    window->command(QStringLiteral("S_ModifyC"))->trigger();
    // Clientid now holds the number entered in the dialog.
    EXPECT_EQ(value(QStringLiteral("select Clientid from FingerClient where ClientNumber = 4")), QStringLiteral("21"));
    EXPECT_TRUE(connectedAs(QStringLiteral("21"))) << "the connection moved to the new number";
    EXPECT_FALSE(connectedAs(QStringLiteral("9")));

    AttendanceRecord punch;
    punch.userId = 42;
    punch.seconds = RecordSeconds(QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    punch.verifyMode = 1;
    host.call([&] { client->punch(punch); });
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return value(QStringLiteral("select count(*) from Checkinout where Userid = '42'")) == QLatin1String("1"); }, 10000));
    EXPECT_EQ(client->connects(), connects) << "on the same connection";
}

TEST(Ipv4LineEditWidget, KeysGoThroughTheMask)
{
    Ipv4LineEdit edit;
    // 300 is held to 255 and the letter is dropped, so "300.1a2" ends as "255.12".
    QTest::keyClicks(&edit, QStringLiteral("300.1a2"));
    EXPECT_EQ(edit.text(), QStringLiteral("255.12"));
    // Backspace removes only the last digit.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("255.1"));
}

} // namespace
