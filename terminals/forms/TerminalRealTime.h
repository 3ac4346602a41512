#pragma once

#include "terminals/realtime/DownloadSchedule.h"
#include "terminals/realtime/LiveGridModel.h"
#include "terminals/realtime/RealTimeMonitor.h"
#include "terminals/server/TerminalServer.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <memory>

namespace core {
class MainFrame;
}

namespace terminals {

class MachineListModel;
class RealTimePanel;
class TerminalJobRunner;
class TerminalWorker;

// The main window's side of the terminal server, real-time monitoring and the scheduled download:
// the S_Start / S_End handlers, Timer2 and Timer3, the live panel and grid in Panel6, the terminal
// list's marks, and the start-up hooks createServerState, startServerIfNeeded, stopServer and
// scheduleNextDownload. Made by app/main.cpp after the window and before FormCreate; it must go
// before the window and the worker.
class TerminalRealTime : public QObject {
    Q_OBJECT
public:
    TerminalRealTime(core::MainFrame &window, MachineListModel &list, TerminalWorker &worker, TerminalJobRunner &runner);
    ~TerminalRealTime() override;

    TerminalServer &server() { return m_server; }
    RealTimeMonitor &monitor() { return *m_monitor; }
    ScheduledDownload &schedule() { return *m_schedule; }
    LiveGridModel &grid() { return m_grid; }

    // Starts the server when a terminal is registered in client mode (and the database is open);
    // also after a terminal was added or edited. A running server takes the new terminal list.
    void startServerIfNeeded();
    // The port changed: every connection goes, the server listens again on BaseSet.NETPort when
    // client-mode terminals exist.
    void restartServer();

private:
    void setRealTimeWidgets(bool on);
    void setBusy(bool busy);
    void showPunch(const LivePunch &punch);
    void markMachine(int clientNumber, MachineIcon icon);
    bool startScheduledRun(std::function<void()> done);

    core::MainFrame &m_window;
    MachineListModel &m_list;
    TerminalWorker &m_worker;
    TerminalJobRunner &m_runner;
    TerminalServer m_server;
    LiveGridModel m_grid;
    RealTimePanel *m_panel = nullptr;
    std::unique_ptr<RealTimeMonitor> m_monitor;
    std::unique_ptr<ScheduledDownload> m_schedule;
    QList<QPointer<QAction>> m_commBarOff;
};

} // namespace terminals
