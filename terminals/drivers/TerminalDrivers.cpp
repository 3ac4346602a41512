/*
 * Moves terminal commands from the user-interface thread onto the terminal worker thread. For a
 * batch, RunBatchCommand snapshots the inputs, settings and checked rows, asks for confirmation
 * and hands a BatchPlan to the job runner. The batch loop's reports return as the job's queued
 * signals, and cache and end-step updates are queued back through a QPointer-guarded self. For a
 * single command, RunSingleCommand posts a job that connects, checks and prepares, and leaves the
 * session open in m_open. Its result is shown only when the worker's jobFinished arrives after the
 * job has stored it. The dialog then uses the link through PostToOpenTerminal or
 * RunOnOpenTerminal, and must end with CloseSingleCommand. core::OpRunning serialises single
 * commands and connection tests.
 */
#include "terminals/drivers/TerminalDrivers.h"

#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"
#include "core/language/LanguageGlobals.h"
#include "core/language/LanguageTexts.h"
#include "core/language/SectionTexts.h"
#include "core/settings/BaseSet.h"
#include "core/shutdown/ClosingFlag.h"
#include "terminals/commands/InfoCommands.h"
#include "terminals/drivers/BatchCodes.h"
#include "terminals/drivers/BatchConfirmation.h"
#include "terminals/drivers/SingleCommand.h"
#include "terminals/face/IFaceServer.h"
#include "terminals/link/TriedAddress.h"
#include "terminals/list/MachineListModel.h"
#include "terminals/params/StatusTexts.h"
#include "terminals/realtime/JobCommandReport.h"
#include "terminals/worker/TerminalJobRunner.h"

#include <QPointer>
#include <utility>
#include <atomic>

namespace terminals {

namespace {

// The window's last step for a batch that was not stopped and did not do everything; a run done
// everywhere keeps the runner's own "操作完成".
struct BatchEndTexts {
    QString partlyDone;
    QString failed;
    QString nothingDone;

    // Built on the user-interface thread when a batch starts and copied into the job, so the
    // worker never reads the language file.
    static BatchEndTexts current()
    {
        const auto text = [](const char *key, const char *chinese) {
            return core::GetLangText(QStringLiteral("Resource"), QLatin1String(key), QString::fromUtf8(chinese));
        };
        return {text("CommProcessPartly", "部分完成：有的终端没有完成操作（原因见上方）"),
                text("CommProcessFailed", "操作失败：没有一台终端完成操作（原因见上方）"),
                text("CommProcessNothing", "结束：没有完成任何操作（原因见上方）")};
    }
    // Done maps to an empty text, so no end step is queued.
    QString of(BatchEnd end) const
    {
        switch (end) {
        case BatchEnd::PartlyDone: return partlyDone;
        case BatchEnd::Failed: return failed;
        case BatchEnd::NothingDone: return nothingDone;
        case BatchEnd::Done: break;
        }
        return {};
    }
};

// The batch loop's reports, leaving the worker thread as the job's queued signals.
class JobBatchReport : public IBatchReport {
public:
    // cache receives the model and firmware reads that differ from the list's cache;
    // RunBatchCommand's callback queues them to the user-interface thread.
    JobBatchReport(TerminalJobContext &job, std::function<void(int, const QString &, const QString &)> cache)
        : m_job(job), m_cache(std::move(cache))
    {
    }
    void line(const QString &memoLine) override { m_job.line(memoLine); }
    // The operation's own gauge restarts here. For example, start(10) then advance(3) and
    // advance(2) puts the window at position 5.
    void gaugeStart(int maximum) override
    {
        m_operationGauge = 0;
        m_job.range(maximum);
        m_job.position(0);
    }
    void gaugeAdvance(int steps) override { m_job.position(m_operationGauge += steps); }
    bool stopRequested() override { return m_job.stopRequested(); }
    void step(const QString &text) override { m_job.step(text); }
    // Counts terminals over the whole batch and is never reset. With the range set to the checked
    // count, four terminals move the gauge to positions 1 to 4.
    void gaugeStep() override { m_job.position(++m_terminalsDone); }
    void online(int clientNumber, bool online) override { m_job.online(clientNumber, online); }
    void opLog(const QString &text) override { m_job.opLog(text); }
    void cacheFilled(int clientNumber, const QString &model, const QString &firmware) override
    {
        m_cache(clientNumber, model, firmware);
    }

private:
    TerminalJobContext &m_job;
    std::function<void(int, const QString &, const QString &)> m_cache;
    int m_operationGauge = 0;
    int m_terminalsDone = 0;
};

} // namespace

// The link a single-terminal command leaves open for its dialog; used on the worker thread only.
struct TerminalDrivers::OpenTerminal {
    TMachineInfo machine;
    QString caption;
    // Created on the worker thread and reset there, either by the job that made it or by a later
    // queued job.
    std::unique_ptr<TerminalSession> session;
    IFaceServer *faceServer = nullptr; // the session's, for a face terminal's requests
    CommandTexts texts;
    SingleCommandReads reads; // written by the worker before it reports Ready

    // The command context on the open link; a face terminal's carries its server and serial.
    CommandContext context(ICommandReport *report = nullptr)
    {
        CommandContext cmd{*session, machine, caption, report};
        cmd.texts = texts;
        if (machine.DeviceType == core::DeviceType::Face)
            cmd.face = FaceTarget{faceServer, session->FaceDevSn(), [] { return bool(core::Closing); }};
        return cmd;
    }
};

// What a single-terminal command's preparation found, handed over once the worker has finished that
// job: only then is the worker free for the dialog's work.
struct TerminalDrivers::PendingSingle {
    // ready is stored after finish is written, so a true load means finish is complete and safe to
    // call.
    std::atomic<bool> ready{false};
    std::function<void()> finish; // written by the worker before ready
};

TerminalDrivers::TerminalDrivers(MachineListModel &list, TerminalWorker &worker, TerminalJobRunner &runner,
                                 DriverEnvironment env, QObject *parent)
    : QObject(parent), m_list(list), m_worker(worker), m_runner(runner), m_env(std::move(env))
{
    connect(&m_runner, &TerminalJobRunner::machineOnline, this, &TerminalDrivers::markOnline);
    // The running code is cleared when the runner finishes; codes that change personnel then
    // announce it.
    connect(&m_runner, &TerminalJobRunner::finished, this, [this] {
        const int code = std::exchange(m_runningCode, 0);
        if (batch::ChangesPeople(code))
            emit peopleChanged();
    });
    connect(&m_worker, &TerminalWorker::jobFinished, this, &TerminalDrivers::onWorkerJobFinished);
}

// Moving the pointer out clears m_pendingSingle before finish runs, and the local copy keeps the
// pending state alive even if finish starts another command.
void TerminalDrivers::onWorkerJobFinished()
{
    // The end of an earlier job can still be on its way: only a preparation that has run counts.
    if (!m_pendingSingle || !m_pendingSingle->ready.load())
        return;
    const std::shared_ptr<PendingSingle> pending = std::move(m_pendingSingle);
    pending->finish();
}

TerminalDrivers::~TerminalDrivers() = default;

// Asks with empty inputs and looks only at the non-face run, so a code with only a face variant
// reports false.
bool TerminalDrivers::HasOperation(int code)
{
    return bool(BatchOperationFor(code, {}).run);
}

void TerminalDrivers::markOnline(int clientNumber, bool online)
{
    // Rows are found by client number, so a terminal removed from the list while a job ran is
    // simply skipped.
    const int row = m_list.rowOfClientNumber(clientNumber);
    if (row >= 0)
        m_list.setOnline(row, online);
}

void TerminalDrivers::fillCache(int clientNumber, const QString &model, const QString &firmware)
{
    const int row = m_list.rowOfClientNumber(clientNumber);
    if (row < 0)
        return;
    m_list.setSubItem(row, subitem::Model, model);
    m_list.setSubItem(row, subitem::DeviceInfo, firmware);
}

bool TerminalDrivers::RunBatchCommand(int code, const BatchInputs &inputs)
{
    // The batch works on its own copy. Settings, texts and the time-zone flag are read here on the
    // user-interface thread so that the worker thread never reads them.
    BatchInputs taken = inputs;
    if (m_env.timezoneOn)
        taken.timezoneOn = m_env.timezoneOn();
    // The status names as the statuses page saved them, taken now.
    if (code == batch::UpdateStatusNames && !taken.statusTexts)
        taken.statusTexts = ReadStatusTexts(core::DM ? core::DM->ADOConnection1() : QSqlDatabase());
    taken.transferTexts = TransferTexts::current();
    taken.accessTexts = AccessTexts::current();
    taken.ntpServer = core::BaseSet.ntpServer;
    BatchOperation operation = BatchOperationFor(code, taken);
    // These refusals come before any message box and are silent.
    if ((!operation.run && !operation.runFace) || m_runner.busy() || core::Closing)
        return false;

    const int checked = m_list.CountCheckedMachines();
    if (checked == 0) {
        // With any other SureChecked value, an empty selection is refused without a message, and
        // the confirmation below is skipped.
        if (core::SureChecked == 2)
            core::ShowInfoBox(core::MsgCaption1, core::messageText("Msg40", "尚未选择考勤机！"), 1);
        return false;
    }
    if (batch::WorksOnSelectedPeople(code) && taken.people.userids.isEmpty()) {
        core::ShowInfoBox(core::MsgCaption1, core::messageText("NoPersonSelected", "尚未选择人员！"), 1);
        return false;
    }

    BatchPlan plan;
    QStringList captions;
    // Snapshot of each checked row, including its cached model and firmware, taken now; list
    // changes during the run do not affect the plan.
    for (int row : m_list.checkedRows()) {
        BatchTerminal t;
        t.machine = m_list.machineFromRow(row);
        t.caption = m_list.item(row).caption();
        t.cachedModel = m_list.subItem(row, subitem::Model);
        t.cachedFirmware = m_list.subItem(row, subitem::DeviceInfo);
        captions << t.caption;
        plan.terminals.push_back(std::move(t));
    }

    if (core::SureChecked == 2) {
        const QString question = BatchConfirmationText(
            core::messageText("Msg00", "本操作将处理所有选择的机器：%s确定要继续吗？"), captions);
        // Any answer but 1 cancels the batch.
        if (core::AskSure(core::MsgCaption2, question) != 1)
            return false;
    }

    const BatchTitle title = BatchTitleOf(code);
    plan.code = code;
    plan.title = core::GetLangText(QStringLiteral("Resource"), title.key, title.defaultText);
    plan.currentUnit = core::messageText("CurrentUnit", "正在处理终端：");
    plan.msg42 = core::messageText("Msg42", "连接不到机器");
    plan.operation = std::move(operation);
    plan.texts = CommandTexts::current();
    // Off when no real-time callback was supplied.
    plan.realTimeMode = m_env.realTimeMode && m_env.realTimeMode();

    const QString windowTitle = plan.title;
    const BatchEndTexts endTexts = BatchEndTexts::current();
    TerminalJob job;
    if (m_env.database)
        job.database = m_env.database();
    if (m_env.sessionOptions)
        job.session = m_env.sessionOptions();
    QPointer<TerminalDrivers> self(this);
    // Runs on the worker thread. The session options and database are taken from the job context
    // there, replacing the plan's defaults. The database getter holds ctx by reference, which is
    // valid because RunBatchLoop returns before this lambda does.
    job.run = [plan = std::move(plan), self, endTexts](TerminalJobContext &ctx) mutable {
        plan.session = ctx.sessionOptions();
        plan.database = [&ctx] { return ctx.database(); };
        // Cache updates are queued to the user-interface thread and dropped if the drivers object
        // is gone by then.
        JobBatchReport report(ctx, [self](int clientNumber, const QString &model, const QString &firmware) {
            QMetaObject::invokeMethod(
                self.data(), [self, clientNumber, model, firmware] {
                    if (self)
                        self->fillCache(clientNumber, model, firmware);
                },
                Qt::QueuedConnection);
        });
        // "Completed" only when every terminal had it done; queued before the job's end.
        const QString end = endTexts.of(BatchEndOf(RunBatchLoop(plan, report)));
        if (!end.isEmpty())
            QMetaObject::invokeMethod(
                self.data(),
                [self, end] {
                    if (self)
                        self->m_runner.setEndStep(end);
                },
                Qt::QueuedConnection);
    };
    // Terminal-wide codes get a gauge of one step per checked terminal. The others pass 0 and size
    // the gauge themselves through gaugeStart.
    if (!m_runner.start(windowTitle, batch::IsTerminalWide(code) ? checked : 0, std::move(job)))
        return false;
    // Set only after a successful start; the runner's finished handler clears it.
    m_runningCode = code;
    return true;
}

bool TerminalDrivers::RunSingleCommand(int code, int row, std::function<void(bool ok)> done)
{
    // OpRunning is set here and cleared in finish, or below if the worker refuses the job.
    if (core::Closing || core::OpRunning || row < 0 || row >= m_list.rowCount())
        return false;
    core::OpRunning = true;
    LoadMachineFromRow(m_list, row);

    auto open = std::make_shared<OpenTerminal>();
    open->machine = m_list.machineFromRow(row);
    open->caption = m_list.item(row).caption();
    open->texts = CommandTexts::current();
    const QString cachedModel = m_list.subItem(row, subitem::Model);
    const QString cachedFirmware = m_list.subItem(row, subitem::DeviceInfo);
    const QString msg42 = core::messageText("Msg42", "连接不到机器");
    // Messages are read now, on the user-interface thread, and carried into finish.
    const QString failureText = SingleCommandFailureText(code);

    // What the worker found, shown on the user-interface thread.
    enum class Result { Ready, NoConnection, NoFaceServer, Offline, Refused, PreparationFailed };
    QPointer<TerminalDrivers> self(this);
    // Runs on the user-interface thread from onWorkerJobFinished. If the drivers object is gone,
    // it only clears OpRunning and done is not called.
    const auto finish = [self, open, done = std::move(done), msg42, failureText](Result result, QString model,
                                                                                 QString firmware) {
        if (!self) {
            core::OpRunning = false;
            return;
        }
        const int clientNumber = open->machine.ClientNumber;
        // Paths that end before the model read pass no model, so the list's cache is left alone.
        if (!model.isEmpty())
            self->fillCache(clientNumber, model, firmware);
        core::OpRunning = false;
        switch (result) {
        case Result::Ready:
            self->markOnline(clientNumber, true);
            break;
        case Result::NoConnection:
            core::ShowInfoBox(core::MsgCaption1, open->caption + UnreachableText(msg42, open->machine), 1);
            self->markOnline(clientNumber, false);
            break;
        case Result::NoFaceServer:
            core::ShowInfoBox(core::MsgCaption1, open->caption + open->texts.FaceServerUnavailable, 1);
            self->markOnline(clientNumber, false);
            break;
        case Result::Offline:
            self->markOnline(clientNumber, false);
            break;
        case Result::PreparationFailed:
            self->markOnline(clientNumber, false);
            // The door, administrator and network commands tell their failure themselves.
            if (!failureText.isEmpty())
                core::ShowInfoBox(core::MsgCaption1, failureText, 2);
            break;
        // A refusal shows Msg99 but leaves the online mark unchanged, though the terminal was
        // reached.
        case Result::Refused:
            core::ShowInfoBox(core::MsgCaption1, open->caption + open->texts.Msg99, 1);
            break;
        }
        // Only Ready keeps the open link for the dialog. Every other path has already dropped the
        // session on the worker thread, so only the holder is released here.
        if (result != Result::Ready)
            self->m_open.reset();
        if (done)
            done(result == Result::Ready);
    };

    TerminalJob job;
    if (m_env.database)
        job.database = m_env.database();
    if (m_env.sessionOptions)
        job.session = m_env.sessionOptions();
    auto pending = std::make_shared<PendingSingle>();
    // Runs on the worker thread and never calls finish itself. It stores the result for
    // onWorkerJobFinished, so the dialog's jobs are posted only once the worker is free.
    job.run = [open, code, cachedModel, cachedFirmware, finish, pending](TerminalJobContext &ctx) {
        const auto report = [&](Result r, const QString &model = {}, const QString &firmware = {}) {
            pending->finish = [finish, r, model, firmware] { finish(r, model, firmware); };
            pending->ready.store(true);
        };
        // The session stays open after the job: it must not depend on this job's checks.
        SessionOptions options = ctx.sessionOptions();
        // The session outlives this job, so cancellation follows application closing and the job's
        // Stop is detached.
        options.env.cancelled = [] { return bool(core::Closing); };
        options.stopRequested = {};
        // Kept for every device type; only a face terminal's context uses it.
        open->faceServer = options.face;
        if (open->machine.DeviceType == core::DeviceType::Face && !(options.face && options.face->isAvailable())) {
            report(Result::NoFaceServer);
            return;
        }
        open->session = std::make_unique<TerminalSession>(open->machine, std::move(options));
        TerminalSession &session = *open->session;
        if (!session.ConnectMachine()) {
            open->session.reset();
            report(Result::NoConnection);
            return;
        }
        // A face terminal stays open only for information and parameters. Ready carries no model,
        // so the list's cache is untouched.
        if (open->machine.DeviceType == core::DeviceType::Face) {
            // Face terminals have only their information and parameters here.
            if (code == single::Information || code == single::Parameters) {
                report(Result::Ready);
            } else {
                session.DisconnectMachine();
                open->session.reset();
                report(Result::Refused);
            }
            return;
        }
        CommandContext cmd{session, open->machine, open->caption};
        cmd.texts = open->texts;
        QString model = cachedModel;
        QString firmware = cachedFirmware;
        QByteArray page1;
        if (code == single::Parameters) {
            // The parameter dialog follows the terminal at that address now, which may be another
            // model than the list remembers; its own read takes page 1, so it is not read here.
            if (!ReadMachineModel(cmd)) {
                session.DisconnectMachine();
                open->session.reset();
                report(Result::Offline);
                return;
            }
            // The model now comes from the terminal itself. For example, if the list cached model
            // A and the terminal now answers B, the cache becomes B with empty firmware.
            model = open->machine.Model;
            if (model != cachedModel)
                firmware.clear(); // the cached firmware was the other terminal's
            report(Result::Ready, model, firmware);
            return;
        }
        if (!GetMachineModel(cmd, model) || !GetDeviceInfo(cmd, firmware, page1)) {
            session.DisconnectMachine();
            open->session.reset();
            report(Result::Offline);
            return;
        }
        if (!SingleCommandAllowed(code, open->machine)) {
            session.DisconnectMachine();
            open->session.reset();
            report(Result::Refused, model, firmware);
            return;
        }
        bool ownMessage = false;
        // A failure that tells its own message becomes PreparationFailed with a message box; any
        // other failure is reported as Offline without one.
        if (!PrepareSingleCommand(code, cmd, &ownMessage, &open->reads)) {
            session.DisconnectMachine();
            open->session.reset();
            report(ownMessage ? Result::PreparationFailed : Result::Offline, model, firmware);
            return;
        }
        report(Result::Ready, model, firmware);
    };
    // Both are set before posting, so a jobFinished from this job finds them; both are cleared
    // again if the worker refuses the job.
    m_open = open;
    m_pendingSingle = pending;
    if (!m_worker.post(std::move(job))) {
        m_open.reset();
        m_pendingSingle.reset();
        core::OpRunning = false;
        return false;
    }
    return true;
}

// Uses the open link without taking it, so the dialog can post several jobs. A job that finds the
// session already closed does nothing.
bool TerminalDrivers::PostToOpenTerminal(std::function<void(const CommandContext &ctx)> work)
{
    std::shared_ptr<OpenTerminal> open = m_open;
    if (!open)
        return false;
    TerminalJob job;
    job.run = [open, work = std::move(work)](TerminalJobContext &) {
        if (!open->session)
            return;
        work(open->context());
    };
    return m_worker.post(std::move(job));
}

bool TerminalDrivers::RunOnOpenTerminal(const QString &title, int gaugeSteps,
                                        std::function<void(const CommandContext &ctx, TerminalJobContext &job)> work)
{
    // Takes the link: this job disconnects and drops it after the work. If the runner refuses to
    // start, the link is put back and closed through CloseSingleCommand.
    std::shared_ptr<OpenTerminal> open = std::move(m_open);
    if (!open)
        return false;
    TerminalJob job;
    job.run = [open, work = std::move(work)](TerminalJobContext &ctx) {
        if (!open->session)
            return;
        JobCommandReport report(ctx, false);
        work(open->context(&report), ctx);
        open->session->DisconnectMachine();
        open->session.reset();
    };
    if (m_runner.start(title, gaugeSteps, std::move(job)))
        return true;
    m_open = std::move(open);
    CloseSingleCommand();
    return false;
}

SingleCommandReads TerminalDrivers::OpenTerminalReads() const
{
    // Returns a copy, or empty reads when no link is open.
    return m_open ? m_open->reads : SingleCommandReads{};
}

void TerminalDrivers::CloseSingleCommand()
{
    // Taking the pointer means a later command sees no open link, even while this close is still
    // queued.
    std::shared_ptr<OpenTerminal> open = std::move(m_open);
    if (!open)
        return;
    TerminalJob job;
    job.run = [open](TerminalJobContext &) {
        if (open->session) {
            open->session->DisconnectMachine();
            open->session.reset(); // on the thread that made it
        }
        open->machine.Connected = false;
    };
    // Not a job of its own: the next command, clicked while the link still closes, runs after it.
    m_worker.postCleanUp(std::move(job));
}

// Every terminal only connects; a fingerprint terminal must also answer the model and device reads
// to count as online.
bool TerminalDrivers::TestMachineConnection(int row, std::function<void(bool online)> done)
{
    if (core::OpRunning || core::Closing || row < 0 || row >= m_list.rowCount())
        return false;
    core::OpRunning = true;
    LoadMachineFromRow(m_list, row);
    TMachineInfo machine = m_list.machineFromRow(row);
    const QString cachedModel = m_list.subItem(row, subitem::Model);
    const QString cachedFirmware = m_list.subItem(row, subitem::DeviceInfo);

    TerminalJob job;
    if (m_env.sessionOptions)
        job.session = m_env.sessionOptions();
    QPointer<TerminalDrivers> self(this);
    job.run = [machine, cachedModel, cachedFirmware, self, done = std::move(done)](TerminalJobContext &ctx) mutable {
        TerminalSession session(machine, ctx.sessionOptions());
        bool online = session.ConnectMachine();
        QString model = cachedModel;
        QString firmware = cachedFirmware;
        if (online && machine.DeviceType == core::DeviceType::Fingerprint) {
            CommandContext cmd{session, machine, QString()};
            QByteArray page1;
            online = GetMachineModel(cmd, model) && GetDeviceInfo(cmd, firmware, page1);
        }
        session.DisconnectMachine();
        const int clientNumber = machine.ClientNumber;
        QMetaObject::invokeMethod(
            self.data(),
            [self, done, clientNumber, online, model, firmware, changed = model != cachedModel || firmware != cachedFirmware] {
                // Cleared and done is called even when the drivers object is gone; only the list
                // updates need self.
                core::OpRunning = false;
                if (self) {
                    if (changed && online)
                        self->fillCache(clientNumber, model, firmware);
                    self->markOnline(clientNumber, online);
                }
                if (done)
                    done(online);
            },
            Qt::QueuedConnection);
    };
    if (!m_worker.post(std::move(job))) {
        core::OpRunning = false;
        return false;
    }
    return true;
}

} // namespace terminals
