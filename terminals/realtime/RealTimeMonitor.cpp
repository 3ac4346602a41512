/*
 * Runs real-time monitoring: a single-shot timer fires Timer2Timer, which posts one polling cycle
 * to the worker unless another operation or cycle runs, and otherwise only re-arms. On the worker,
 * RunRealTimeCycle visits each checked terminal, stores new punches and sends them and the
 * terminal icons through the shared LiveChannel, whose signals arrive on the interface thread. The
 * worker's jobFinished clears the polling state and re-arms the timer, so cycles are spaced from
 * the end of the last one. core::OpRunning is held for the whole cycle to keep other operations
 * out.
 */
#include "terminals/realtime/RealTimeMonitor.h"

#include "core/dialogs/OperatorUi.h"
#include "core/shutdown/ClosingFlag.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/commands/RecordCommands.h"
#include "terminals/face/FaceOperations.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/models/ModelFeatures.h"
#include "terminals/realtime/JobCommandReport.h"
#include "terminals/commands/ClockCommands.h"

#include <QTimer>

namespace terminals {

std::shared_ptr<LiveChannel> LiveChannel::make()
{
    // Registering LivePunch lets the queued signals carry it between threads.
    qRegisterMetaType<LivePunch>();
    // The deleter defers deletion with deleteLater, so whichever holder drops the last reference,
    // the object is deleted by its own thread's event loop.
    return std::shared_ptr<LiveChannel>(new LiveChannel, [](LiveChannel *c) { c->deleteLater(); });
}

void RunRealTimeCycle(TerminalJobContext &job, std::vector<TMachineInfo> terminals, LiveChannel &out)
{
    QSqlDatabase db = job.database();
    std::unique_ptr<RecordStore> store;
    // Without a valid database no store is made: terminals are still connected and their icons
    // sent, but no records are read.
    if (db.isValid())
        store = std::make_unique<RecordStore>(db);
    // Quiet report: nothing reaches the progress window, while Stop still reaches the commands.
    JobCommandReport report(job, true);
    for (TMachineInfo &machine : terminals) {
        // Stop is checked between terminals, so a terminal already started is finished before the
        // loop ends.
        if (job.stopRequested())
            return;
        const SessionOptions options = job.sessionOptions();
        TerminalSession session(machine, options);
        if (!session.ConnectMachine()) {
            emit out.icon(machine.ClientNumber, int(MachineIcon::Offline));
            continue;
        }
        CommandContext ctx{session, machine, QString::number(machine.ClientNumber) + u'[' + machine.ClientName + u']',
                           &report, true, CommandTexts::builtIn()};
        MachineIcon icon = MachineIcon::Online;
        if (machine.DeviceType == core::DeviceType::Face) {
            ctx.face = FaceTarget{options.face, session.FaceDevSn(), [&job] { return job.stopRequested(); }};
            if (store) {
                RecordSink sink(*store, RecordStorageRules{machine.Model, ReadRecStatus(db, machine.MachineNo),
                                                            machine.ClientNumber, false});
                // A punch is sent only after the sink stored it; pushed is false, so the monitor
                // shows it only while the mode is on.
                sink.onStored = [&](const PunchRecord &p) {
                    emit out.punch(LivePunch{p, machine.MachineNo, machine.ClientNumber, machine.ClientName, false});
                };
                FaceReadNewRecords(ctx, sink);
            }
        } else if (ReadMachineModel(ctx) && store) {
            RecordSink sink(*store, RecordStorageRules{machine.Model, ReadRecStatus(db, machine.MachineNo),
                                                        machine.ClientNumber, false});
            sink.onStored = [&](const PunchRecord &p) {
                emit out.punch(LivePunch{p, machine.MachineNo, machine.ClientNumber, machine.ClientName, false});
            };
            ReadNewRecords(ctx, sink);
            if (ModelHasFeature(machine.Model, feature::StatusPoll)) {
                switch (ReadMachineStatus(ctx)) {
                case MachineStatus::Failed: icon = MachineIcon::Offline; break;
                case MachineStatus::ReachedWithFlag: icon = MachineIcon::OnlineAlarm; break;
                default: break;
                }
            }
        }
        // Every terminal that connected gets one icon, Online unless the status poll said
        // otherwise.
        emit out.icon(machine.ClientNumber, int(icon));
        session.DisconnectMachine();
    }
}

RealTimeMonitor::RealTimeMonitor(TerminalWorker &worker, QTimer *timer2, RealTimeEnv env, QObject *parent)
    : QObject(parent), m_worker(worker), m_timer(timer2), m_env(std::move(env)), m_channel(LiveChannel::make())
{
    // Single shot: the timer restarts only through rearm, after a cycle ends or is skipped, so
    // cycles never overlap and the interval counts from the end of the last one.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RealTimeMonitor::Timer2Timer);
    connect(m_channel.get(), &LiveChannel::punch, this, &RealTimeMonitor::showPunch);
    connect(m_channel.get(), &LiveChannel::icon, this, &RealTimeMonitor::machineIcon);
    // jobFinished comes for every job on the worker, not just the monitor's; onJobFinished tells
    // them apart by m_polling.
    connect(&m_worker, &TerminalWorker::jobFinished, this, &RealTimeMonitor::onJobFinished);
}

void RealTimeMonitor::S_StartClick()
{
    if (m_on)
        return;
    m_on = true;
    TrafficLog::instance().setRealTimeMode(true);
    emit modeChanged(true);
    if (m_timer)
        m_timer->start();
}

void RealTimeMonitor::S_EndClick()
{
    if (m_timer)
        m_timer->stop();
    // The timer stops even when the mode is already off; a cycle already on the worker is not
    // cancelled and simply finds the mode off when it ends.
    if (!m_on)
        return;
    m_on = false;
    TrafficLog::instance().setRealTimeMode(false);
    emit modeChanged(false);
}

void RealTimeMonitor::Timer2Timer()
{
    if (m_timer)
        m_timer->stop();
    if (!m_on || core::Closing)
        return;
    // Skipped cycles still re-arm, so polling resumes once the other operation is over.
    if (m_polling || core::OpRunning || m_worker.isBusy()) {
        rearm(); // another operation runs: this cycle only re-arms
        return;
    }
    std::vector<TMachineInfo> terminals = m_env.checkedTerminals ? m_env.checkedTerminals() : std::vector<TMachineInfo>{};
    if (terminals.empty()) {
        rearm();
        return;
    }
    TerminalJob job;
    // The job holds its own reference to the channel, keeping it alive while the cycle runs on the
    // worker.
    std::shared_ptr<LiveChannel> channel = m_channel;
    job.run = [terminals = std::move(terminals), channel](TerminalJobContext &ctx) {
        RunRealTimeCycle(ctx, terminals, *channel);
    };
    if (m_env.texts)
        job.texts = m_env.texts();
    if (m_env.database)
        job.database = m_env.database();
    if (m_env.sessionOptions)
        job.session = m_env.sessionOptions();
    // OpRunning is raised before posting so nothing else can start in between, and lowered again
    // if the worker refuses the job.
    core::OpRunning = true;
    if (!m_worker.post(std::move(job))) {
        core::OpRunning = false;
        rearm();
        return;
    }
    m_polling = true;
    emit busyChanged(true);
}

void RealTimeMonitor::onJobFinished()
{
    if (!m_polling)
        return; // another operation's job
    m_polling = false;
    core::OpRunning = false;
    emit busyChanged(false);
    rearm();
}

void RealTimeMonitor::rearm()
{
    // With the mode off, the program closing or another ribbon tab shown, the timer is not
    // restarted and polling pauses.
    if (m_timer && m_on && !core::Closing && (!m_env.terminalTabActive || m_env.terminalTabActive()))
        m_timer->start();
}

void RealTimeMonitor::showPunch(const LivePunch &punch)
{
    // Pushed punches are shown even with the mode off; polled ones only while it is on.
    if (punch.pushed || m_on)
        emit punchShown(punch);
}

} // namespace terminals
