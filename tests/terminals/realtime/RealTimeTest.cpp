// Real-time monitoring: the live grid, polling cycles on the worker against simulated terminals
// (reachable, unreachable, with the status alarm), pushes shown with the mode off, and the
// scheduled run with its export.

#include "../server/ServerTestSupport.h"
#include "core/dialogs/OperatorUi.h"
#include "terminals/params/StatusList.h"
#include "core/shutdown/ClosingFlag.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/realtime/DownloadSchedule.h"
#include "terminals/realtime/LiveGridModel.h"
#include "terminals/realtime/RealTimeMonitor.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace terminals;
using namespace simterminal;
using namespace servertest;

namespace {

// Builds a punch by uid at 08:00 UTC plus the given minutes, so minutes 1 to 3 give the 08:01 to
// 08:03 times the export expects.
AttendanceRecord punchOf(quint64 uid, int minute)
{
    AttendanceRecord r;
    r.userId = uid;
    r.seconds = RecordSeconds(QDateTime(QDate(2024, 5, 6), QTime(8, 0), Qt::UTC).addSecs(qint64{60} * minute));
    r.verifyMode = 1;
    return r;
}

// Builds a punch as the monitor shows it, from machine number 7 and, by default, client 1 named
// Gate.
LivePunch livePunch(const QString &uid, int status = 0, int clientNumber = 1)
{
    LivePunch p;
    p.punch.Userid = uid;
    p.punch.Checktime = *core::DbDateTime::parse(QStringLiteral("2024-05-06 08:00:00"));
    p.punch.Checktype = status;
    p.punch.AttFlag = 1;
    p.machineNo = 7;
    p.clientNumber = clientNumber;
    p.clientName = QStringLiteral("Gate");
    return p;
}

// The grid holds at most 20 rows. After 21 appends the first is gone, so column 1, the user id,
// runs from 2 to 21.
TEST(LiveGrid, KeepsTheLastTwentyRows)
{
    LiveGridModel grid;
    for (int i = 1; i <= 21; ++i)
        grid.append(BuildLiveRow(livePunch(QString::number(i)), std::nullopt));
    ASSERT_EQ(grid.rowCount(), 20);
    EXPECT_EQ(grid.index(0, 1).data().toString(), "2");
    EXPECT_EQ(grid.index(19, 1).data().toString(), "21");
}

TEST(LiveGrid, RowColumns)
{
    // StatusList is shared, so status 1's text is set here before the row is built.
    terminals::StatusList[1].StatusText = QStringLiteral("Out");
    LivePerson person{QStringLiteral("E-17"), QStringLiteral("Ann"), QStringLiteral("Sales"), QStringLiteral("Clerk"), {}};
    LiveRow row = BuildLiveRow(livePunch(QStringLiteral("17"), 1), person);
    EXPECT_EQ(row.columns[0].toString(), "E-17");
    EXPECT_EQ(row.columns[2].toString(), "Ann");
    EXPECT_EQ(row.columns[3].toString(), "2024-05-06 08:00:00");
    EXPECT_EQ(row.columns[4].toString(), "Out");
    EXPECT_EQ(row.columns[5].toString(), "1");
    EXPECT_EQ(row.columns[6].toString(), "7");
    EXPECT_EQ(row.columns[7].toString(), "Gate");
    EXPECT_EQ(row.columns[8].toString(), "Sales");
    EXPECT_EQ(row.columns[11].toInt(), 1);
    EXPECT_FALSE(row.columns[12].toString().isEmpty());

    // A status above 15 and a terminal that is not registered.
    row = BuildLiveRow(livePunch(QStringLiteral("18"), 20, 0), std::nullopt);
    // Status 20 has no name, and with no person the first column is empty. With client number 0,
    // column 5 holds the machine number 7 and column 6 stays empty.
    EXPECT_EQ(row.columns[4].toString(), "");
    EXPECT_EQ(row.columns[5].toString(), "7");
    EXPECT_EQ(row.columns[6].toString(), "");
    EXPECT_EQ(row.columns[0].toString(), "");
}

class RealTime : public ::testing::Test {
protected:
    // Terminal 1 is a simulated terminal with machine number 5 and three new records. Terminal 2
    // points at a port that was free a moment ago, found by opening and closing a listener, so
    // connecting to it fails. Both are registered in the database, as Gate and Back.
    void SetUp() override
    {
        database = std::make_unique<testsupport::SchemaDatabase>(testsupport::Backend::Sqlite);
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        core::setOperatorUi(&ui);
        reachable = std::make_shared<SimTerminal>();
        reachable->withState([](SimState &s) {
            s.machineNo = 5;
            s.model = QStringLiteral("LJ82"); // has the status poll
        });
        reachable->addRecords({punchOf(1, 1), punchOf(2, 2), punchOf(3, 3)});
        SimTcpServer *sim = host.startTcpServer(reachable);
        ASSERT_TRUE(sim);
        // A port nobody listens on.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        deadPort = probe.serverPort();
        probe.close();
        terminals = {machine(1, 5, sim->port()), machine(2, 6, deadPort)};
        addTerminal(database->db(), 1, 5, QStringLiteral("Gate"), core::LinkMode::Tcp);
        addTerminal(database->db(), 2, 6, QStringLiteral("Back"), core::LinkMode::Tcp);
    }
    // The worker is stopped first. Then the shared operator UI and the global OpRunning and
    // Closing flags are reset for later tests.
    void TearDown() override
    {
        worker.shutdown(5000);
        core::setOperatorUi(nullptr);
        core::OpRunning = false;
        core::Closing = false;
    }
    static TMachineInfo machine(int number, qint64 machineNo, quint16 port)
    {
        TMachineInfo m;
        m.ClientNumber = number;
        m.MachineNo = machineNo;
        m.ClientName = number == 1 ? QStringLiteral("Gate") : QStringLiteral("Back");
        m.LinkMode = core::LinkMode::Tcp;
        m.Address = QStringLiteral("127.0.0.1");
        m.CommPort = port;
        return m;
    }
    // Half-second connect and reply time-outs with no pauses keep a cycle short when terminal 2
    // cannot be reached.
    SessionOptions options()
    {
        SessionOptions o;
        o.env.timings.connectTimeoutMs = 500;
        o.env.timings.netRespTimeoutMs = 500;
        o.env.timings.delayMs = 0;
        o.env.timings.tcpReconnectPauseMs = 0;
        return o;
    }
    // The monitor gets its terminals, tab state, session options and database through these
    // functions. Returning terminals through this lets a test change the list between cycles.
    RealTimeEnv env()
    {
        RealTimeEnv e;
        e.checkedTerminals = [this] { return terminals; };
        e.terminalTabActive = [] { return true; };
        e.sessionOptions = [this] { return options(); };
        e.database = [this] { return std::optional<core::DbConnectionInfo>(database->info()); };
        return e;
    }

    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<testsupport::SchemaDatabase> database;
    SimHost host;
    std::shared_ptr<SimTerminal> reachable;
    quint16 deadPort = 0;
    std::vector<TMachineInfo> terminals;
    TerminalWorker worker;
    QTimer timer2;
};

// Status 0x02 on terminal 1 is expected to give the alarm icon. Start arms timer2, and each
// Timer2Timer call starts one cycle on the worker. OpRunning stays set until the cycle ends and
// timer2 is armed again.
TEST_F(RealTime, ACyclePollsTheCheckedTerminalsAndShowsWhatItStored)
{
    reachable->withState([](SimState &s) { s.status = 0x02; });
    RealTimeMonitor monitor(worker, &timer2, env());
    timer2.setInterval(60000); // cycles are driven by hand
    std::vector<LivePunch> shown;
    std::map<int, int> icons;
    QObject::connect(&monitor, &RealTimeMonitor::punchShown, [&](const LivePunch &p) { shown.push_back(p); });
    QObject::connect(&monitor, &RealTimeMonitor::machineIcon, [&](int n, int icon) { icons[n] = icon; });

    monitor.S_StartClick();
    EXPECT_TRUE(timer2.isActive());
    monitor.Timer2Timer();
    EXPECT_TRUE(monitor.polling());
    EXPECT_TRUE(core::OpRunning);
    ASSERT_TRUE(waitUntil([&] { return !monitor.polling(); }, 10000));
    EXPECT_FALSE(core::OpRunning);
    EXPECT_TRUE(timer2.isActive()) << "re-armed after the cycle";

    // Terminal 1 answered with its status and terminal 2 did not. The three records were shown as
    // polled rather than pushed, were stored in the database, and no longer count as new on the
    // terminal.
    EXPECT_EQ(icons[1], int(MachineIcon::OnlineAlarm));
    EXPECT_EQ(icons[2], int(MachineIcon::Offline));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[0].pushed);
    EXPECT_EQ(shown[0].clientNumber, 1);
    EXPECT_EQ(countRows(database->db()), 3);
    EXPECT_EQ(reachable->withState([](SimState &s) { return s.newRecordCount(); }), 0);
    EXPECT_TRUE(ui.progressLines.isEmpty()) << "polling writes no progress lines";

    // The next cycle goes on although a terminal stays unreachable.
    icons.clear();
    monitor.Timer2Timer();
    ASSERT_TRUE(waitUntil([&] { return !monitor.polling(); }, 10000));
    EXPECT_EQ(icons[2], int(MachineIcon::Offline));
    EXPECT_EQ(icons.count(1), 1u);

    monitor.S_EndClick();
    EXPECT_FALSE(timer2.isActive());
}

// While another operation holds OpRunning, or when no terminals are checked, Timer2Timer starts no
// cycle but leaves timer2 armed, and nothing is stored.
TEST_F(RealTime, ACycleWaitsForOtherOperationsAndForCheckedTerminals)
{
    RealTimeMonitor monitor(worker, &timer2, env());
    monitor.S_StartClick();
    core::OpRunning = true;
    monitor.Timer2Timer();
    EXPECT_FALSE(monitor.polling());
    EXPECT_TRUE(timer2.isActive());
    core::OpRunning = false;

    terminals.clear();
    monitor.Timer2Timer();
    EXPECT_FALSE(monitor.polling());
    EXPECT_TRUE(timer2.isActive());
    EXPECT_EQ(countRows(database->db()), 0);
}

// A pushed punch is shown before Start, while a polled one is dropped until Start, so only 1 and 3
// appear.
TEST_F(RealTime, PushesAreShownWithTheModeOffPolledPunchesOnlyWithItOn)
{
    RealTimeMonitor monitor(worker, &timer2, env());
    std::vector<QString> shown;
    QObject::connect(&monitor, &RealTimeMonitor::punchShown, [&](const LivePunch &p) { shown.push_back(p.punch.Userid); });
    LivePunch pushed = livePunch(QStringLiteral("1"));
    pushed.pushed = true;
    monitor.showPunch(pushed);
    monitor.showPunch(livePunch(QStringLiteral("2")));
    monitor.S_StartClick();
    monitor.showPunch(livePunch(QStringLiteral("3")));
    EXPECT_EQ(shown, (std::vector<QString>{"1", "3"}));
}

TEST_F(RealTime, TheScheduledRunDownloadsEveryTerminalAndExports)
{
    // The scheduled run goes through TerminalJobRunner on the worker, downloading from both
    // terminals and then exporting.
    TerminalJobRunner runner(worker);
    ExportSettings exportSettings;
    exportSettings.EnableExport = true;
    exportSettings.ExportPath = database->folder().path();
    exportSettings.FormatTime = QStringLiteral("yyyy-mm-dd hh:nn:ss");
    ScheduledRunTexts texts;
    texts.title = QStringLiteral("读取新记录");
    texts.Msg42 = QStringLiteral("连接不到机器");
    texts.exportTitle = QStringLiteral("导出考勤记录");

    TerminalJob job;
    job.database = database->info();
    job.session = options();
    // The lambda gets its own copy of terminals and reaches texts and exportSettings by reference.
    // Those stay alive because the test waits for finished below.
    job.run = [&, terminals = terminals](TerminalJobContext &ctx) {
        RunScheduledDownload(ctx, terminals, texts, exportSettings);
    };
    bool finished = false;
    QObject::connect(&runner, &TerminalJobRunner::finished, [&] { finished = true; });
    ASSERT_TRUE(runner.start(texts.title, 0, std::move(job)));
    ASSERT_TRUE(waitUntil([&] { return finished; }, 15000));

    // All three records are stored and marked exported. Terminal 2 gets one progress line made of
    // its client number, its name in brackets and the Msg42 text. The export file holds one
    // uid,time line per record, ending in CRLF, with the time in the FormatTime layout.
    EXPECT_EQ(countRows(database->db()), 3);
    EXPECT_EQ(countRows(database->db(), QStringLiteral(" where Exported = 1")), 3);
    EXPECT_TRUE(ui.progressLines.filter(QStringLiteral("2[Back]连接不到机器")).size() == 1) << ui.progressLines.join(u'\n').toStdString();
    QFile file(ExportFilePath(exportSettings, platform::Clock::now().date()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("1,2024-05-06 08:01:00\r\n2,2024-05-06 08:02:00\r\n3,2024-05-06 08:03:00\r\n"));
}

} // namespace
