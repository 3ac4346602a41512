// The terminal tab's "read new records" from the real main window offscreen: a terminal registered
// in FingerClient that a simulated terminal answers on 127.0.0.1, the command clicked, the
// confirmation answered through the scripted operator, the download on the worker with its
// progress, then the records, the online mark and the operation log. Also the operator's right,
// a cancelled confirmation, and the single commands with the link they leave open for a dialog.

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/GateTerminal.h"
#include "support/QtPrinters.h"
#include "support/simterminal/SimHost.h"
#include "terminals/drivers/TerminalDrivers.h"
#include "terminals/forms/GateTerminalWindow.h"
#include "terminals/forms/OpenTerminalCall.h"
#include "terminals/forms/TerminalCommands.h"
#include "terminals/protocol/TemplateLayout.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QDateEdit>
#include <QSqlError>
#include "core/forms/Ribbon.h"
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <atomic>
#include <stdexcept>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace terminals;

namespace {

// Builds on GateTerminalWindow, which provides the window, the checklist, the job runner, the
// worker, the scripted operator, the drivers and the simulator. The simulated gate appears as
// client number 1 with caption 1[Gate].
class TerminalCommandsWindow : public GateTerminalWindow {
protected:
    void SetUp() override
    {
        GateTerminalWindow::SetUp();
        // A fatal failure in the base set-up can leave no window or list to check, so stop here
        // rather than touch them.
        if (HasFatalFailure())
            return;
        // Batch commands act only on checked terminals, so every test starts with the single gate
        // row checked.
        ASSERT_TRUE(list.item(0).checked);
    }

    // Puts n records on the simulator for users 10, 11, … with times at successive minutes after
    // eight UTC on one day. For n = 30 that is users 10 to 39 at 8:00 to 8:29.
    void addRecords(int n)
    {
        std::vector<AttendanceRecord> records;
        for (int i = 0; i < n; ++i) {
            AttendanceRecord r;
            r.userId = 10 + quint64(i);
            r.seconds = RecordSeconds(QDateTime(QDate(2026, 3, 2), QTime(8, i), Qt::UTC));
            r.verifyMode = 1;
            records.push_back(r);
        }
        sim->addRecords(records);
    }
    // Returns the first column of the first row as an int. It returns -1 when the query fails or
    // yields no row, so a broken query can never pass as a count of 0.
    int count(const QString &sql)
    {
        QSqlQuery q(core::DM->ADOConnection1());
        if (!q.exec(sql) || !q.next())
            return -1;
        return q.value(0).toInt();
    }
};

TEST_F(TerminalCommandsWindow, ReadNewRecordsAsksDownloadsMarksAndLogs)
{
    addRecords(30);
    // busyChanged should fire twice, on and then off. The lambda samples the ribbon and the list
    // at the "on" edge, the only moment their disabled state can be seen from here.
    QSignalSpy busy(&runner, &TerminalJobRunner::busyChanged);
    std::vector<bool> listEnabledWhileBusy;
    QObject::connect(&runner, &TerminalJobRunner::busyChanged, [&](bool on) {
        if (on)
            listEnabledWhileBusy = {window->ribbon().isEnabled(), window->terminalListPanel().terminals->isEnabled()};
    });
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ui.setNextAnswer(true);
    window->command(QStringLiteral("S_ReadNewRec"))->trigger();

    ASSERT_EQ(ui.questions().size(), 1u);
    EXPECT_EQ(ui.questions()[0].message, QStringLiteral("本操作将处理所有选择的机器：\n1[Gate]\n确定要继续吗？"));
    // wait only catches an emission that happens during the wait. An emission before the wait
    // began, while trigger ran, is still counted through the spy's contents.
    ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());
    ASSERT_EQ(busy.size(), 2);
    EXPECT_EQ(listEnabledWhileBusy, (std::vector<bool>{false, false})) << "ribbon and list disabled while it runs";
    EXPECT_TRUE(window->ribbon().isEnabled());
    EXPECT_TRUE(window->terminalListPanel().terminals->isEnabled());

    // Read on the window's own connection, which keeps the start-up's datasets open.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Checkinout where Sensorid = '1'")), 30);
    // The read also marks the row online with "1", switches the icon and stores the model the
    // simulator reports, K8.
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1"));
    EXPECT_EQ(list.item(0).icon, MachineIcon::Online);
    EXPECT_EQ(list.subItem(0, subitem::Model), QStringLiteral("K8"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from OPLog where OPlog = '读取新记录 1[Gate]'")), 1);
    // The read leaves the simulator with no new records, so a second read-new would fetch nothing
    // again.
    EXPECT_EQ(sim->snapshot().newRecordCount(), 0);

    EXPECT_EQ(ui.progressCaptionText, QStringLiteral("读取新记录"));
    EXPECT_EQ(ui.progressStepText, QStringLiteral("操作完成"));
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_TRUE(ui.progressLines.filter(QStringLiteral("读取新记录 1[Gate]")).size() == 1) << ui.progressLines.join('|').toStdString();
    // The summary line carries the total and the success count. Both are 30, from addRecords(30).
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("1[Gate]读取考勤记录完成，记录总数：30 ，读取成功：30 ")).size(), 1)
        << ui.progressLines.join('|').toStdString();
    // The global busy flag must be down once the batch has finished.
    EXPECT_FALSE(core::OpRunning);
}

// The terminal tab's restore puts everyone with a right on the terminal; its backup brings a person
// only the terminal knows into the database with their right. Both carry the templates.
TEST_F(TerminalCommandsWindow, RestoreAndBackupOfPeople)
{
    // Each template fills kFingerTemplateBytes with a different byte, so each side's copy can be
    // told apart.
    const QByteArray finger21(kFingerTemplateBytes, 'r');
    const QByteArray finger30(kFingerTemplateBytes, 'b');
    QSqlQuery q(core::DM->ADOConnection1());
    // People 21 and 22 both get PIN 0042 and a right (PowerFlag 1) on client number 1. Only 21
    // gets a template, stored with Fingerid 0.
    for (const char *id : {"21", "22"}) {
        q.prepare(QStringLiteral("insert into Userinfo (Userid, Name, Pwd) values (?, ?, '0042')"));
        q.addBindValue(QString::fromLatin1(id));
        q.addBindValue(QStringLiteral("Person ") + QString::fromLatin1(id));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        q.prepare(QStringLiteral("insert into UserPower (Userid, ClientNumber, PowerFlag) values (?, 1, 1)"));
        q.addBindValue(QString::fromLatin1(id));
        ASSERT_TRUE(q.exec());
    }
    q.prepare(QStringLiteral("insert into UserFinger (Userid, Fingerid, FPTemplate) values ('21', 0, ?)"));
    q.addBindValue(finger21);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ui.setNextAnswer(true);
    window->command(QStringLiteral("S_Restore"))->trigger();
    ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());
    simterminal::SimState s = sim->snapshot();
    ASSERT_EQ(s.users.size(), 2u);
    EXPECT_EQ(s.users.at(21).pin, QStringLiteral("0042"));
    // The template stored under Fingerid 0 in the database arrives on the terminal under index 1,
    // so the two numberings differ by one.
    ASSERT_EQ(s.templates.size(), 1u);
    EXPECT_EQ((s.templates[{21, 1}]), finger21);
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("1[Gate]恢复人员完成")).size(), 1) << ui.progressLines.join('|').toStdString();

    // Person 30 exists only on the simulator, with a template at terminal index 1. Backup must
    // bring in both.
    sim->withState([&](simterminal::SimState &st) {
        simterminal::SimUser &u = st.users[30];
        u.id = 30;
        u.name = QByteArray("Terminal only");
        st.templates[{30, 1}] = finger30;
    });
    // Clear the spy so the wait below only sees the backup's own finished signal.
    finished.clear();
    ui.setNextAnswer(true);
    window->command(QStringLiteral("S_Backup"))->trigger();
    ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from Userinfo where Userid = '30' and Name = 'Terminal only'")), 1);
    // Three rights on client 1: the two inserted above plus the one backup added for person 30.
    EXPECT_EQ(count(QStringLiteral("select count(*) from UserPower where ClientNumber = 1")), 3);
    // The terminal's index 1 comes back as Fingerid 0, the reverse of the restore's shift.
    q.prepare(QStringLiteral("select FPTemplate from UserFinger where Userid = '30' and Fingerid = 0"));
    ASSERT_TRUE(q.exec() && q.next()) << "the backup fetched the terminal's template";
    EXPECT_EQ(q.value(0).toByteArray(), finger30);
    EXPECT_EQ(ui.progressLines.filter(QStringLiteral("1[Gate]备份人员完成")).size(), 1) << ui.progressLines.join('|').toStdString();
}

TEST_F(TerminalCommandsWindow, CancelledConfirmationTouchesNothing)
{
    addRecords(3);
    // A "no" must stop everything before any job starts. The runner stays idle, no progress window
    // opens, the simulator logs no request and the row stays offline ("0").
    ui.setNextAnswer(false);
    window->command(QStringLiteral("S_ReadNewRec"))->trigger();
    EXPECT_FALSE(runner.busy());
    EXPECT_FALSE(ui.progressShown);
    EXPECT_EQ(sim->log().size(), 0u);
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("0"));
}

TEST_F(TerminalCommandsWindow, EveryCommandChecksTheOperatorsRight)
{
    // The rights check refuses only these two items and allows every other one. Each refused
    // command shows the no-right message before it asks any question.
    core::setRightsCheck([](const QString &item) { return item != QStringLiteral("S_ReadNewRec") && item != QStringLiteral("S_Init"); });
    for (const char *name : {"S_ReadNewRec", "S_Init"}) {
        window->command(QLatin1String(name))->trigger();
        ASSERT_FALSE(ui.infos().empty()) << name;
        EXPECT_EQ(ui.infos().back().message, QStringLiteral("没有操作权限！")) << name;
    }
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_FALSE(runner.busy());
}

TEST_F(TerminalCommandsWindow, NothingCheckedSaysSoAndTheQueryNeedsAnOrderedRange)
{
    // With no row checked, the command stops at an information message.
    list.setAllChecked(false);
    window->command(QStringLiteral("S_ReadRec"))->trigger();
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("尚未选择考勤机！"));

    list.setAllChecked(true);
    // A start date one day after the end date is refused with a message before any confirmation is
    // asked.
    window->terminalRecordQuery().from->setDate(QDate(2026, 3, 5));
    window->terminalRecordQuery().to->setDate(QDate(2026, 3, 4));
    window->command(QStringLiteral("S_ReadRecord"))->trigger();
    ASSERT_EQ(ui.infos().size(), 2u);
    EXPECT_EQ(ui.infos()[1].message, QStringLiteral("开始日期晚于结束日期，请重新选择日期！"));
    EXPECT_TRUE(ui.questions().empty());
    EXPECT_FALSE(runner.busy());
}

TEST_F(TerminalCommandsWindow, ConnectionTestAndSingleCommandsOnTheHighlightedTerminal)
{
    std::optional<bool> tested;
    // The first call is accepted. While its test is still in flight, a second call on the same row
    // returns false. The callback runs later, so the test polls the event loop for it.
    ASSERT_TRUE(drivers->TestMachineConnection(0, [&](bool online) { tested = online; }));
    EXPECT_FALSE(drivers->TestMachineConnection(0)) << "one at a time";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tested.has_value(); }, 5000));
    ASSERT_EQ(tested, true);
    EXPECT_EQ(list.subItem(0, subitem::Online), QStringLiteral("1"));
    EXPECT_EQ(list.subItem(0, subitem::Model), QStringLiteral("K8"));
    EXPECT_FALSE(core::OpRunning);

    // The photo manager needs a model with photos: the link is closed and the operator told.
    std::optional<bool> single;
    ASSERT_TRUE(drivers->RunSingleCommand(8, 0, [&](bool ok) { single = ok; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return single.has_value(); }, 5000));
    ASSERT_EQ(single, false);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().message, QStringLiteral("1[Gate]该机型无此功能"));

    // The information dialog needs nothing more: the link stays open for the dialog's work.
    single.reset();
    // Command 2 reports success and leaves its link open.
    ASSERT_TRUE(drivers->RunSingleCommand(2, 0, [&](bool ok) { single = ok; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return single.has_value(); }, 5000));
    ASSERT_EQ(single, true);
    std::atomic<bool> asked{false};
    // Posting is refused while the worker still runs the command's job.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // PostToOpenTerminal keeps returning false until the worker has finished the command's
            // job, so the poll retries until posting is accepted. The posted lambda then runs with
            // the open link's context.
            return drivers->PostToOpenTerminal(
                [&](const CommandContext &ctx) { asked = SendCommand(ctx, 0x48).accepted; });
        },
        5000));
    // asked is atomic because the posted work sets it on the worker while this thread reads it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 5000));
    // The accepted-connections count is read through host.call, on the simulator host's side. If
    // the posted work had opened a link of its own, this count would be one higher.
    const int accepted = host.call([this] { return simServer->connectionsAccepted(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 5000));
    // Close the link that command 2 left open, once the worker is idle.
    drivers->CloseSingleCommand();
    EXPECT_EQ(accepted, 3) << "the dialog's work used the link the command opened";
}

// A terminal that cannot be reached is reported with the address and port that were tried, in
// the batch's memo and in a single command's message.
TEST_F(TerminalCommandsWindow, AnUnreachableTerminalIsReportedWithTheAddressTried)
{
    // Listening on a free localhost port and then closing it yields a port on which nothing
    // listens, so the connect attempt fails.
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(unused.serverPort());
    unused.close();
    QSqlQuery q(core::DM->ADOConnection1());
    ASSERT_TRUE(q.exec(QStringLiteral("update FingerClient set CommPort = '%1' where ClientNumber = 1").arg(closedPort)));
    // Reloading the list makes the row pick up the changed CommPort.
    core::startupHooks().fillMachineList();
    ASSERT_EQ(list.rowCount(), 1);
    const QString expected = QStringLiteral("1[Gate]连接不到机器 (127.0.0.1:%1)").arg(closedPort);

    QSignalSpy finished(&runner, &TerminalJobRunner::finished);
    ui.setNextAnswer(true);
    window->command(QStringLiteral("S_ReadNewRec"))->trigger();
    ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());
    EXPECT_EQ(ui.progressLines.filter(expected).size(), 1) << ui.progressLines.join('|').toStdString();

    std::optional<bool> single;
    ASSERT_TRUE(drivers->RunSingleCommand(2, 0, [&](bool ok) { single = ok; }));
    // The failing connect is given the longer 15 s timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return single.has_value(); }, 15000));
    EXPECT_EQ(single, false);
    ASSERT_FALSE(ui.infos().empty());
    EXPECT_EQ(ui.infos().back().message, expected);
}

// The headline of a batch says what happened to its terminals: a download with one terminal that
// cannot be reached is partly done, one whose only terminal cannot be reached failed; never
// "completed". The texts come from the language files, in both languages.
TEST_F(TerminalCommandsWindow, TheHeadlineSaysFailedOrPartlyDoneFromWhatHappenedToEachTerminal)
{
    addRecords(2);
    QTcpServer unused;
    ASSERT_TRUE(unused.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(unused.serverPort());
    unused.close();
    QSqlQuery q(core::DM->ADOConnection1());
    // A second terminal, Door, points at the closed port. The OpClient row gives the logged-in
    // operator access to it, so it joins the list.
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into FingerClient (ClientNumber, Clientid, ClientName, LinkMode, IPaddress, "
                              "CommPort) values (2, '8', 'Door', 1, '127.0.0.1', '%1')")
                   .arg(closedPort)));
    ASSERT_TRUE(
        q.exec(QStringLiteral("insert into OpClient (OPid, ClientNumber) values (%1, 2)").arg(core::LoginUser.OPid)));
    core::startupHooks().fillMachineList();
    ASSERT_EQ(list.rowCount(), 2);
    // Rows are looked up by client number, because the list order is not fixed here.
    const int gate = list.rowOfClientNumber(1);
    const int door = list.rowOfClientNumber(2);

    // With the gate checked, the gate succeeds and the door fails, giving "partly done". With the
    // door alone, every terminal fails, giving "failed". Each outcome is checked in both
    // languages.
    const struct {
        const char *language;
        bool gateChecked;
        const char *headline;
    } cases[] = {
        {"Chinese", true, "部分完成：有的终端没有完成操作（原因见上方）"},
        {"Chinese", false, "操作失败：没有一台终端完成操作（原因见上方）"},
        {"English", true, "Partly done: not every terminal completed it (see the lines above)"},
        {"English", false, "Failed: no terminal completed it (see the lines above)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.gateChecked ? " with the reachable terminal" : " alone"));
        core::setCurrentLanguage(QLatin1String(c.language));
        list.setChecked(gate, c.gateChecked);
        list.setChecked(door, true);
        // Progress text is cleared and a fresh spy is made on each pass, so every case checks only
        // its own run.
        ui.progressLines.clear();
        ui.progressStepText.clear();
        QSignalSpy finished(&runner, &TerminalJobRunner::finished);
        ui.setNextAnswer(true);
        window->command(QStringLiteral("S_ReadNewRec"))->trigger();
        ASSERT_TRUE(finished.wait(15000) || !finished.isEmpty());
        EXPECT_EQ(ui.progressStepText, QString::fromUtf8(c.headline));
        // The caption uses ClientNumber 2, not Clientid '8'.
        EXPECT_EQ(ui.progressLines.filter(QStringLiteral("2[Door]")).size(), 2)
            << ui.progressLines.join('|').toStdString();
        EXPECT_EQ(list.subItem(door, subitem::Online), QStringLiteral("0"));
    }
    // Only 2 records, although the gate was read in two cases: the first read leaves no new
    // records for the second.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Checkinout where Sensorid = '1'")), 2)
        << "the gate's part was done";
    // Restore the default language for later tests.
    core::setCurrentLanguage(QString());
}

TEST_F(TerminalCommandsWindow, ADialogThatFailsStillClosesTheLinkAndClearsOpRunning)
{
    std::optional<bool> opened;
    // Open a link with command 2 and wait for the worker to go idle before showing the dialog on
    // it.
    ASSERT_TRUE(drivers->RunSingleCommand(2, 0, [&](bool ok) { opened = ok; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.has_value(); }, 5000));
    ASSERT_EQ(opened, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 5000));

    bool shown = false;
    // OpRunning is up while the dialog function runs. Its exception must still reach the caller,
    // with the flag down and the link closed afterwards.
    EXPECT_THROW(ShowOnOpenTerminal(*drivers,
                                    [&] {
                                        shown = true;
                                        EXPECT_TRUE(core::OpRunning);
                                        throw std::runtime_error("the dialog failed");
                                    }),
                 std::runtime_error);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(core::OpRunning);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !worker.isBusy(); }, 5000));
    // Posting is refused because the link is closed.
    EXPECT_FALSE(drivers->PostToOpenTerminal([](const CommandContext &) {})) << "the link is closed";
    std::optional<bool> again;
    // A fresh single command is accepted, and its link is closed again at the end.
    EXPECT_TRUE(drivers->RunSingleCommand(2, 0, [&](bool ok) { again = ok; })) << "the next command may start";
    EXPECT_TRUE(QTest::qWaitFor([&] { return again.has_value(); }, 5000));
    drivers->CloseSingleCommand();
}

} // namespace
