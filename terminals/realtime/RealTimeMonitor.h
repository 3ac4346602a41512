#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/realtime/LivePunch.h"
#include "terminals/worker/TerminalWorker.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace terminals {

// Where a polling cycle on the worker thread reports: its signals reach the user-interface thread
// as queued calls. Shared by the cycle and the monitor, deleted on its own thread.
class LiveChannel : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<LiveChannel> make();

signals:
    void punch(const terminals::LivePunch &punch);
    void icon(int clientNumber, int icon); // MachineIcon
};

// One polling cycle (runs as a worker job): for each terminal, connect (failure: offline), read the
// model (0x48, not from the cache), download the new records quietly and, on models with the status
// poll, ask the status (0x2F) for the icon; otherwise the terminal shows online. Stop ends the loop.
void RunRealTimeCycle(TerminalJobContext &job, std::vector<TMachineInfo> terminals, LiveChannel &out);

// What the monitor needs from the program.
struct RealTimeEnv {
    std::function<std::vector<TMachineInfo>()> checkedTerminals; // the list's checked items, now
    std::function<bool()> terminalTabActive;                      // the ribbon shows the terminal tab
    std::function<SessionOptions()> sessionOptions;
    std::function<std::optional<core::DbConnectionInfo>()> database;
    std::function<TextSnapshot()> texts;
};

// Real-time monitoring: S_Start / S_End switch it, Timer2 (single-shot, RealTimeSecond apart,
// counted from the end of a cycle) polls the checked terminals on the worker while no other
// operation runs. Punches are shown while the mode is on; pushed ones always (showPunch).
class RealTimeMonitor : public QObject {
    Q_OBJECT
public:
    RealTimeMonitor(TerminalWorker &worker, QTimer *timer2, RealTimeEnv env, QObject *parent = nullptr);

    void S_StartClick();
    void S_EndClick();
    void Timer2Timer();
    bool isOn() const { return m_on; }
    bool polling() const { return m_polling; }

    // A stored punch on its way to the grid: pushed ones always, polled ones while the mode is on.
    void showPunch(const LivePunch &punch);

signals:
    void modeChanged(bool on);
    void busyChanged(bool busy); // a cycle runs: the ribbon, terminal list and group tree are off
    void punchShown(const terminals::LivePunch &punch);
    void machineIcon(int clientNumber, int icon);

private:
    void rearm();
    void onJobFinished();

    TerminalWorker &m_worker;
    QPointer<QTimer> m_timer;
    RealTimeEnv m_env;
    std::shared_ptr<LiveChannel> m_channel;
    bool m_on = false;
    bool m_polling = false;
};

} // namespace terminals
