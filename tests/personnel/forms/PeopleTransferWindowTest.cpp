// People and templates between the personnel grid and a terminal, through the real main window
// offscreen: a simulated terminal reached over TCP on 127.0.0.1 or over a serial line, or a face
// terminal behind the fake face server. People selected on the grid are uploaded (S_UPUser), a
// backup (S_DownUser) gives a person a right the grid shows at once, and a deletion with the
// terminal box (S_DelU) removes the people from the database and from the terminal; templates go up
// with their people (S_UpFP) and come back (S_DownFP).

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
#include "personnel/forms/FrmEditUser.h"
#include "personnel/forms/MainDeptTrees.h"
#include "personnel/forms/PersonnelCommandNames.h"
#include "personnel/forms/PersonnelPage.h"
#include "personnel/forms/PersonnelTransfers.h"
#include "support/QtPrinters.h"
#include "support/face/FakeFaceServer.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"
#include "support/simterminal/SimHost.h"
#include "terminals/face/FaceControl.h"
#include "terminals/face/FaceUsers.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/TemplateLayout.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

using namespace personnel;

constexpr int kJobWaitMs = 30000;
constexpr int kComNumber = 3;
const QString kFaceSerial = QStringLiteral("FACE-SN-1");

enum class Link { Tcp, Serial, Face };

class PeopleTransferWindow : public testsupport::MainWindowTest, public ::testing::WithParamInterface<Link> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        sim->withState([](simterminal::SimState &s) {
            s.machineNo = 1;
            s.model = QStringLiteral("LJ82");
            s.users[3] = simterminal::SimUser{3, QString(), std::nullopt, QByteArray("P3"), false};
        });
        QString terminalRow; // LinkMode, IPaddress, CommPort, DeviceType
        if (GetParam() == Link::Tcp) {
            simterminal::SimTcpServer *server = host.startTcpServer(sim);
            ASSERT_NE(server, nullptr);
            terminalRow = QStringLiteral("1, '127.0.0.1', '%1', 0").arg(server->port());
        } else if (GetParam() == Link::Serial) {
            simterminal::SimSerialBus *bus = host.startSerialBus({sim});
            ASSERT_NE(bus, nullptr) << "no pseudo-terminal for the serial line";
            core::openAttIni()->writeString(QStringLiteral("CommSetting"), QStringLiteral("COM%1").arg(kComNumber),
                                            bus->devicePath());
            terminalRow = QStringLiteral("2, '%1', NULL, 0").arg(kComNumber);
        } else {
            terminals::FaceUser p3;
            p3.userId = 3;
            p3.userName = QStringLiteral("P3");
            face.addDevice(kFaceSerial, QStringLiteral("10.0.0.9")).users = {p3};
            terminals::SetProgramFaceServer(&face);
            terminalRow = QStringLiteral("1, '10.0.0.9', NULL, 1");
        }

        side = std::make_unique<terminals::TerminalSide>(*window);
        InstallDeptTrees(*window);
        page = InstallPersonnelPageWithTransfers(*window, side->drivers());
        ASSERT_NO_FATAL_FAILURE(startUp());
        ASSERT_TRUE(core::MainState.DBConnected);
        core::LoginUser.DeptList = QStringLiteral("0,1");
        ASSERT_TRUE(core::OperatorStore(core::DM->ADOConnection1()).setOperatorDepts(core::LoginUser.OPid, {1}));

        exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, CommPort, "
                            "DeviceType) VALUES (1, '1', 'Gate', %1)")
                 .arg(terminalRow));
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
        MainWindowTest::TearDown();
    }

    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        EXPECT_TRUE(q.exec(sql) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }
    // A person's stored template by its Fingerid; empty when there is none.
    QByteArray storedTemplate(const QString &id, int fingerId)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        q.prepare(QStringLiteral("SELECT FPTemplate FROM UserFinger WHERE Userid = ? AND Fingerid = ?"));
        q.addBindValue(id);
        q.addBindValue(fingerId);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.value(0).toByteArray() : QByteArray();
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
        if (GetParam() == Link::Face) {
            for (const terminals::FaceUser &u : face.device(kFaceSerial)->users)
                ids.insert(quint64(u.userId));
            return ids;
        }
        sim->withState([&](simterminal::SimState &s) {
            for (const auto &[id, user] : s.users)
                ids.insert(id);
        });
        return ids;
    }
    // The terminal's kind of template: its size and where the database keeps it.
    int templateBytes() const
    {
        return GetParam() == Link::Face ? terminals::kFaceTemplateLength : terminals::kFingerTemplateBytes;
    }
    int fingerId() const { return GetParam() == Link::Face ? terminals::kFaceTemplateFingerId : 0; }
    // A person's first template on the terminal (empty when none), and how many templates it holds.
    QByteArray terminalTemplates(quint64 id, size_t *count = nullptr)
    {
        if (GetParam() == Link::Face) {
            const auto &features = face.device(kFaceSerial)->features;
            if (count) // a person added without a template holds an empty one
                *count = size_t(std::count_if(features.cbegin(), features.cend(), [](const QString &f) { return !f.isEmpty(); }));
            return QByteArray::fromBase64(features.value(qint64(id)).toLatin1());
        }
        QByteArray bytes;
        sim->withState([&](simterminal::SimState &s) {
            if (count)
                *count = s.templates.size();
            if (const auto it = s.templates.find({id, 1}); it != s.templates.end())
                bytes = it->second;
        });
        return bytes;
    }
    void enrolOnTerminal(quint64 id, const QByteArray &bytes)
    {
        if (GetParam() == Link::Face)
            face.device(kFaceSerial)->features[qint64(id)] = QString::fromLatin1(bytes.toBase64());
        else
            sim->withState([&](simterminal::SimState &s) { s.templates[{id, 1}] = bytes; });
    }

    simterminal::SimHost host;
    testsupport::FakeFaceServer face;
    std::shared_ptr<simterminal::SimTerminal> sim = std::make_shared<simterminal::SimTerminal>();
    std::unique_ptr<terminals::TerminalSide> side;
    PersonnelPage *page = nullptr;
};

TEST_P(PeopleTransferWindow, SelectedPeopleGoToTheTerminalAndLeaveItWithTheirDeletion)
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

// Person 1's template goes up with the people; back from the terminal come person 2's, enrolled
// there, and person 1's that the database had lost.
TEST_P(PeopleTransferWindow, TemplatesGoUpWithTheirPeopleAndComeBack)
{
    const QByteArray template1(templateBytes(), 'a');
    const QByteArray template2(templateBytes(), 'b');
    QSqlQuery q(core::DM->ADOConnection1());
    q.prepare(QStringLiteral("INSERT INTO UserFinger (Userid, Fingerid, FPTemplate) VALUES ('1', ?, ?)"));
    q.addBindValue(fingerId());
    q.addBindValue(template1);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();

    selectPeople({QStringLiteral("1"), QStringLiteral("2")});
    ui.setNextAnswer(true);
    runJob(cmd::S_UpFP);
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{1, 2, 3}));
    size_t onTerminal = 0;
    EXPECT_EQ(terminalTemplates(1, &onTerminal), template1);
    EXPECT_EQ(onTerminal, 1u);

    enrolOnTerminal(2, template2);
    exec(QStringLiteral("DELETE FROM UserFinger"));
    selectPeople({QStringLiteral("1"), QStringLiteral("2")});
    ui.setNextAnswer(true);
    runJob(cmd::S_DownFP);
    EXPECT_EQ(storedTemplate(QStringLiteral("1"), fingerId()), template1);
    EXPECT_EQ(storedTemplate(QStringLiteral("2"), fingerId()), template2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UserFinger")), 2);
}

// An administrator with a verification mode, saved unchanged in the editor, keeps his row and
// reaches the terminal as the administrator he is, with his password and card.
TEST_P(PeopleTransferWindow, AnAdministratorSavedUnchangedGoesUpAsHeIs)
{
    if (GetParam() == Link::Face)
        GTEST_SKIP() << "a face terminal keeps no administrator flag";
    exec(QStringLiteral("UPDATE Userinfo SET MgFlag = 3, admingroupid = 2, UserFlag = 3, Pwd = '123', Cardnum = '4242' "
                        "WHERE Userid = '1'"));
    const QString row = QStringLiteral("SELECT COUNT(*) FROM Userinfo WHERE Userid = '1' AND MgFlag = 3 AND admingroupid = 2 "
                                       "AND UserFlag = 3 AND Pwd = '123' AND Cardnum = '4242' AND Groupid = 1");
    ASSERT_EQ(count(row), 1);
    selectPeople({QStringLiteral("1")});
    testsupport::whenShown<TFrmEditUser>([](TFrmEditUser *form) {
        form->S_OK->click();
    });
    window->command(cmd::S_ModifyU)->trigger();
    EXPECT_EQ(count(row), 1) << "saved as loaded";

    selectPeople({QStringLiteral("1")});
    ui.setNextAnswer(true);
    runJob(cmd::S_UPUser);
    std::optional<simterminal::SimUser> sent;
    sim->withState([&](simterminal::SimState &s) {
        if (const auto it = s.users.find(1); it != s.users.end())
            sent = it->second;
    });
    ASSERT_TRUE(sent.has_value());
    EXPECT_TRUE(sent->admin);
    EXPECT_EQ(sent->pin, QStringLiteral("123"));
    EXPECT_EQ(sent->card, std::optional<quint32>(4242));
}

// A backup with templates asks for each flagged template: "no such template" (7) ends a person's
// templates, any other answer passes over that one template only.
TEST_P(PeopleTransferWindow, ABackupWithTemplatesGoesOnPastATemplateTheTerminalDidNotGive)
{
    if (GetParam() == Link::Face)
        GTEST_SKIP() << "face terminals send templates through their own events";
    const QByteArray first(templateBytes(), 'f');
    const QByteArray second(templateBytes(), 's');
    sim->withState([&](simterminal::SimState &s) {
        s.templates[{3, 1}] = first;
        s.templates[{3, 2}] = second;
    });
    sim->addFault({terminals::cmd::ReadTemplate, simterminal::SimFault::ReturnCode, 2, 1, 1});
    ui.setNextAnswer(true);
    runJob(QStringLiteral("S_Backup"));
    EXPECT_TRUE(storedTemplate(QStringLiteral("3"), 0).isEmpty()) << "the terminal answered 2 for the first";
    EXPECT_EQ(storedTemplate(QStringLiteral("3"), 1), second);
    EXPECT_EQ(sim->requestsOf(terminals::cmd::ReadTemplate).size(), 2u);
}

// Rights decide who belongs on which terminal: person 3 holds none on it, so he is skipped; the memo
// names him by id and name, the end counts sent and skipped people, and a run that sent nobody says so, points to
// the rights command and does not end as "completed".
TEST_P(PeopleTransferWindow, APersonWithoutARightIsNamedAndNeverReportedAsSent)
{
    core::setCurrentLanguage(QStringLiteral("English"));
    const auto memo = [this] { return ui.progressLines.join(QLatin1Char('\n')); };
    const QString skipped3 = QStringLiteral("3 P3 holds no right on this terminal: skipped"); // by id and name
    const QString nobody = QStringLiteral("Nobody was handled on this terminal: none of the selected people holds a right on "
                                          "it. The terminal rights decide who belongs on which terminal: set them with "
                                          "\"Terminal rights\" first.");
    const QString nothingDone = QStringLiteral("Finished: nothing was done (see the lines above)");
    const struct {
        const QString &command;
        QString title;
        QString doneLine;
        QString countLine;
    } runs[] = {{cmd::S_UPUser, QStringLiteral("Upload people"), QStringLiteral("People uploaded"), QStringLiteral("Sent: 1, skipped: 1")},
                {cmd::S_UpFP, QStringLiteral("Upload people and fingerprints"), QStringLiteral("People and templates uploaded"),
                 QStringLiteral("Sent: 1, skipped: 1")},
                {cmd::S_DownFP, QStringLiteral("Download fingerprints"), QStringLiteral("Templates downloaded"),
                 QStringLiteral("Read: 1, skipped: 1")}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.command.toStdString());
        ui.progressLines.clear();
        selectPeople({QStringLiteral("1"), QStringLiteral("3")});
        ui.setNextAnswer(true);
        runJob(run.command);
        EXPECT_EQ(ui.progressCaptionText, run.title);
        EXPECT_TRUE(memo().contains(skipped3)) << memo().toStdString();
        EXPECT_TRUE(memo().contains(run.doneLine)) << memo().toStdString();
        EXPECT_TRUE(memo().contains(run.countLine)) << memo().toStdString();
        EXPECT_EQ(ui.progressStepText, QStringLiteral("Operation completed"));

        ui.progressLines.clear();
        selectPeople({QStringLiteral("3")});
        ui.setNextAnswer(true);
        runJob(run.command);
        EXPECT_TRUE(memo().contains(skipped3)) << memo().toStdString();
        EXPECT_TRUE(memo().contains(nobody)) << memo().toStdString();
        EXPECT_FALSE(memo().contains(run.doneLine)) << memo().toStdString();
        EXPECT_EQ(ui.progressStepText, nothingDone);
    }
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{1, 3}));

    // Deleting from the terminal: 3 stays there, the terminal holds him without a right here.
    ui.progressLines.clear();
    selectPeople({QStringLiteral("3")});
    ui.setNextAnswer(true);
    runJob(cmd::S_DelU2);
    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Delete people from the terminals"));
    EXPECT_TRUE(memo().contains(skipped3)) << memo().toStdString();
    EXPECT_TRUE(memo().contains(nobody)) << memo().toStdString();
    EXPECT_FALSE(memo().contains(QStringLiteral("People deleted from the terminal"))) << memo().toStdString();
    EXPECT_EQ(ui.progressStepText, nothingDone);
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{1, 3}));

    ui.progressLines.clear();
    selectPeople({QStringLiteral("1"), QStringLiteral("3")});
    ui.setNextAnswer(true);
    runJob(cmd::S_DelU2);
    EXPECT_TRUE(memo().contains(QStringLiteral("Deleted: 1, skipped: 1"))) << memo().toStdString();
    EXPECT_EQ(terminalUsers(), (std::set<quint64>{3}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OPLog WHERE OPlog LIKE 'Delete people%'")), 1)
        << "the run that deleted nobody is not logged as done";
}

// The people commands answer with nothing selected: first the missing terminal, as the other
// terminal commands do, then the missing people.
TEST_P(PeopleTransferWindow, PeopleCommandsWithNothingSelectedSayWhatIsMissing)
{
    window->personnelArea().people->clearSelection();
    terminals::MachineListModel &list = side->machineList();
    for (const QString &command : {cmd::S_DownFP, cmd::S_UPUser, cmd::S_UpFP, cmd::S_DelU2}) {
        SCOPED_TRACE(command.toStdString());
        list.setChecked(0, false);
        window->command(command)->trigger();
        ASSERT_FALSE(ui.infos().empty());
        EXPECT_EQ(ui.infos().back().message, core::GetLangText(QStringLiteral("Message"), QStringLiteral("Msg40"), QString()));
        list.setChecked(0, true);
        window->command(command)->trigger();
        EXPECT_EQ(ui.infos().back().message,
                  core::GetLangText(QStringLiteral("Message"), QStringLiteral("NoPersonSelected"), QString()));
        EXPECT_FALSE(side->jobs().busy());
    }
    EXPECT_EQ(ui.infos().size(), 8u);
    EXPECT_TRUE(ui.questions().empty());
}

INSTANTIATE_TEST_SUITE_P(, PeopleTransferWindow, ::testing::Values(Link::Tcp, Link::Serial, Link::Face),
                         [](const ::testing::TestParamInfo<Link> &info) {
                             switch (info.param) {
                             case Link::Tcp: return "Tcp";
                             case Link::Serial: return "Serial";
                             case Link::Face: return "Face";
                             }
                             return "";
                         });

} // namespace
