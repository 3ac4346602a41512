/*
 * Wires the terminal server, real-time monitoring and the scheduled download into the main window.
 * The constructor sets up the live grid, builds the monitor and schedule with callbacks into the
 * list, window and settings, and connects server and monitor signals to list marks and the grid.
 * It also binds Start/Stop and installs the start-up hooks. While monitoring runs, the
 * communication commands that were enabled are switched off and remembered, then re-enabled when
 * it stops. A scheduled run loads all terminals into a list of its own and starts one job on the
 * job runner, calling the schedule's done callback when the runner finishes.
 */
#include "terminals/forms/TerminalRealTime.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/MainFrame.h"
#include "core/forms/TranslateForm.h"
#include "core/logs/ErrLog.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/IniFile.h"
#include "terminals/forms/RealTimePanel.h"
#include "terminals/forms/TerminalCommandNames.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

namespace terminals {

namespace {

std::optional<core::DbConnectionInfo> programDatabase()
{
    // Gives nothing unless the data module exists and the database is connected; callers then skip
    // all database work.
    if (!core::DM || !core::MainState.DBConnected)
        return std::nullopt;
    return core::DM->connectionInfo();
}

} // namespace

TerminalRealTime::TerminalRealTime(core::MainFrame &window, MachineListModel &list, TerminalWorker &worker,
                                   TerminalJobRunner &runner)
    : m_window(window), m_list(list), m_worker(worker), m_runner(runner)
{
    // The peer registry is cleared again in the destructor.
    SetProgramPeerRegistry(m_server.peers());
    m_server.setTrafficLog(&TrafficLog::instance());

    // The live panel and grid.
    const core::RealTimeArea area = window.realTimeArea();
    m_panel = new RealTimePanel(area.sidePanel);
    area.liveGrid->setModel(&m_grid);
    area.liveGrid->setColumnHidden(LiveGridModel::HiddenColumn, true);
    area.liveGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    area.liveGrid->verticalHeader()->hide();
    core::setColumnNames(area.liveGrid, LiveGridColumnNames());

    RealTimeEnv env;
    env.checkedTerminals = [this] {
        std::vector<TMachineInfo> out;
        for (int row : m_list.checkedRows())
            out.push_back(m_list.machineFromRow(row));
        return out;
    };
    env.terminalTabActive = [this] {
        return m_window.isRibbonTabCurrent(cmd::TerminalTab);
    };
    // Options are read on every call, so a settings change applies to the next session.
    env.sessionOptions = [this] { return SessionOptions::standard(core::BaseSet, &m_window.attIni()); };
    env.database = programDatabase;
    m_monitor = std::make_unique<RealTimeMonitor>(worker, area.pollTimer, env);

    ScheduleEnv schedule;
    schedule.times = [] { return core::BaseSet.DownloadTime; };
    // The schedule holds back a download while an operation runs, monitoring is on, or the job
    // runner is busy.
    schedule.busy = [this] { return core::OpRunning.load() || m_monitor->isOn() || m_runner.busy(); };
    schedule.startRun = [this](std::function<void()> done) { return startScheduledRun(std::move(done)); };
    m_schedule = std::make_unique<ScheduledDownload>(area.downloadTimer, schedule);

    connect(m_monitor.get(), &RealTimeMonitor::modeChanged, this, &TerminalRealTime::setRealTimeWidgets);
    connect(m_monitor.get(), &RealTimeMonitor::busyChanged, this, &TerminalRealTime::setBusy);
    connect(m_monitor.get(), &RealTimeMonitor::punchShown, this, &TerminalRealTime::showPunch);
    connect(m_monitor.get(), &RealTimeMonitor::machineIcon, this,
            [this](int clientNumber, int icon) { markMachine(clientNumber, MachineIcon(icon)); });
    connect(&m_server, &TerminalServer::punchStored, m_monitor.get(), &RealTimeMonitor::showPunch);
    connect(&m_server, &TerminalServer::storeFailed, this,
            [](const QString &error) { core::WriteErrLog(QStringLiteral("TerminalServer"), error); });
    connect(&m_server, &TerminalServer::terminalOnline, this,
            [this](int clientNumber, qint64) { markMachine(clientNumber, MachineIcon::Online); });
    connect(&m_server, &TerminalServer::terminalAlarm, this,
            [this](int clientNumber, qint64) { markMachine(clientNumber, MachineIcon::OnlineAlarm); });
    // Going offline also records the disconnect time in the terminal's row.
    connect(&m_server, &TerminalServer::terminalOffline, this, [this](int clientNumber, qint64, const QString &time) {
        markMachine(clientNumber, MachineIcon::Offline);
        if (const int row = m_list.rowOfClientNumber(clientNumber); row >= 0)
            m_list.setSubItem(row, subitem::LastDisconnect, time);
    });

    window.bindCommands({{cmd::S_Start, [this] { m_monitor->S_StartClick(); }},
                         {cmd::S_End, [this] { m_monitor->S_EndClick(); }}});
    // Start stays pressed while monitoring runs; Stop is a plain command, never drawn pressed
    // while it is off and disabled.
    window.command(cmd::S_Start)->setCheckable(true);
    // Starts in the stopped state: Start enabled, Stop disabled, live panel hidden, add area
    // shown.
    setRealTimeWidgets(false);

    core::StartupHooks &hooks = core::startupHooks();
    hooks.createServerState = [] {}; // the connection list and RecLock exist with the server
    hooks.startServerIfNeeded = [this] { startServerIfNeeded(); };
    hooks.stopServer = [this] { m_server.stop(); };
    hooks.scheduleNextDownload = [this] { m_schedule->ScheduleNextDownload(); };
}

TerminalRealTime::~TerminalRealTime()
{
    SetProgramPeerRegistry(nullptr);
}

void TerminalRealTime::startServerIfNeeded()
{
    const auto database = programDatabase();
    if (!database || core::Closing)
        return;
    QSqlDatabase db = core::DM->ADOConnection1();
    m_server.setDatabase(*database);
    // Client-mode terminals are reloaded even when the server already runs, so a running server
    // picks up added or edited terminals.
    m_server.reloadClientModeTerminals(db);
    // The server starts only when it is not already active and at least one client-mode terminal
    // exists.
    if (m_server.isActive() || !AnyClientModeTerminal(db))
        return;
    m_server.setLimits(ServerLimits::fromSettings(core::BaseSet));
    m_server.start(quint16(core::BaseSet.NETPort)); // an activation error is ignored, as before
}

void TerminalRealTime::restartServer()
{
    // Stopping first makes startServerIfNeeded start again, listening on the current NETPort.
    m_server.stop();
    startServerIfNeeded();
}

void TerminalRealTime::setRealTimeWidgets(bool on)
{
    QAction *start = m_window.command(cmd::S_Start);
    QAction *end = m_window.command(cmd::S_End);
    start->setEnabled(!on);
    start->setChecked(on);
    end->setEnabled(on);
    // Items that were off already (no handler, no right) stay off afterwards.
    if (on) {
        // The list is rebuilt from the items enabled at each start. On stop, std::exchange empties
        // it while re-enabling, and QPointer skips actions deleted in the meantime.
        m_commBarOff.clear();
        for (QAction *item : m_window.groupCommands(cmd::CommunicationGroup))
            if (item->isEnabled()) {
                item->setEnabled(false);
                m_commBarOff.append(item);
            }
    } else {
        for (const QPointer<QAction> &item : std::exchange(m_commBarOff, {}))
            if (item)
                item->setEnabled(true);
    }
    m_window.realTimeArea().panel->setVisible(on);
    m_window.terminalListPanel().addTerminalArea->setVisible(!on);
}

void TerminalRealTime::setBusy(bool busy)
{
    m_window.setRibbonEnabled(!busy);
    const core::TerminalListPanel terminals = m_window.terminalListPanel();
    terminals.terminals->setEnabled(!busy);
    terminals.deviceGroups->setEnabled(!busy);
}

void TerminalRealTime::showPunch(const LivePunch &punch)
{
    std::optional<LivePerson> person;
    // The person is looked up only with a connected database; otherwise the row is built without a
    // person.
    if (core::DM && core::MainState.DBConnected)
        person = FindLivePerson(core::DM->ADOConnection1(), punch.punch.Userid);
    m_grid.append(BuildLiveRow(punch, person));
    m_window.realTimeArea().liveGrid->scrollToBottom();
    m_panel->showPerson(punch.punch.Userid, person);
}

void TerminalRealTime::markMachine(int clientNumber, MachineIcon icon)
{
    const int row = m_list.rowOfClientNumber(clientNumber);
    if (row < 0)
        return;
    // Any icon but Offline marks the terminal online. The alarm flag changes only while online, so
    // an offline row keeps its last alarm flag.
    m_list.setOnline(row, icon != MachineIcon::Offline);
    if (icon != MachineIcon::Offline)
        m_list.setStatusAlarm(row, icon == MachineIcon::OnlineAlarm);
}

bool TerminalRealTime::startScheduledRun(std::function<void()> done)
{
    const auto database = programDatabase();
    if (!database)
        return false;
    // A separate model filled with all terminals, independent of the window's list; a failed or
    // empty fill means no run, and false is returned.
    MachineListModel all;
    if (!all.FillMachineList(core::DM->ADOConnection1(), MachineListScope::AllTerminals) || all.rowCount() == 0)
        return false;
    std::vector<TMachineInfo> terminals;
    for (int row = 0; row < all.rowCount(); ++row)
        terminals.push_back(all.machineFromRow(row));

    const ScheduledRunTexts texts = ScheduledRunTexts::current();
    const ExportSettings exportSettings = ExportSettings::from(core::BaseSet);
    TerminalJob job;
    job.database = database;
    job.session = SessionOptions::standard(core::BaseSet, &m_window.attIni());
    job.run = [terminals = std::move(terminals), texts, exportSettings](TerminalJobContext &ctx) {
        RunScheduledDownload(ctx, terminals, texts, exportSettings);
    };
    // The connection sits in a shared_ptr so the slot can disconnect itself, which makes done run
    // once, on the first finished signal. If the runner refuses to start, the connection is
    // removed and false is returned without calling done.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&m_runner, &TerminalJobRunner::finished, this, [connection, done = std::move(done)] {
        QObject::disconnect(*connection);
        done();
    });
    if (!m_runner.start(texts.title, 0, std::move(job))) {
        QObject::disconnect(*connection);
        return false;
    }
    return true;
}

} // namespace terminals
