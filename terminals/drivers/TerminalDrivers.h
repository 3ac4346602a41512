#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/drivers/BatchOperations.h"
#include "terminals/drivers/SingleCommand.h"
#include "terminals/link/TerminalSession.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace terminals {

class MachineListModel;
class TerminalJobRunner;
class TerminalWorker;
class TerminalJobContext;

// What the drivers take from the program when they post a job (user-interface thread).
struct DriverEnvironment {
    std::function<SessionOptions()> sessionOptions;                   // SessionOptions::standard
    std::function<std::optional<core::DbConnectionInfo>()> database;  // none: no database
    std::function<int()> timezoneOn;                                  // [System] Timezone
    std::function<bool()> realTimeMode;                               // real-time monitoring is on
};

// The three drivers of terminal operations started from the main window. They run on the
// user-interface thread and post the terminal work to the worker; the operator is asked and told
// through core's dialogs, the terminal list gets the online marks and the caches.
class TerminalDrivers : public QObject {
    Q_OBJECT
public:
    TerminalDrivers(MachineListModel &list, TerminalWorker &worker, TerminalJobRunner &runner, DriverEnvironment env,
                    QObject *parent = nullptr);
    ~TerminalDrivers() override;

    // Whether the program has the operation of a batch code yet.
    static bool HasOperation(int code);

    // One operation on every checked terminal: the empty-selection message, the confirmation
    // (both skipped while SureChecked is 1), then the job with its progress window. True when the
    // job started.
    bool RunBatchCommand(int code, const BatchInputs &inputs = {});

    // Connects the terminal of the row, checks that its model has the dialog of the code and runs
    // the code's preparation; done(true) leaves the link open for the dialog (PostToOpenTerminal,
    // then CloseSingleCommand). False when it could not start (busy or closing).
    bool RunSingleCommand(int code, int row, std::function<void(bool ok)> done);
    // Work for the dialog on the link RunSingleCommand left open (worker thread).
    bool PostToOpenTerminal(std::function<void(const CommandContext &ctx)> work);
    void CloseSingleCommand();
    // Long work on that link as a job with the progress window (title, gauge steps) and its Stop;
    // the link is closed when the work ends. False when it could not start.
    bool RunOnOpenTerminal(const QString &title, int gaugeSteps,
                           std::function<void(const CommandContext &ctx, TerminalJobContext &job)> work);
    // What the preparation read for the dialog (after done(true), until CloseSingleCommand).
    SingleCommandReads OpenTerminalReads() const;

    // Connects the terminal of the row, reads its model and device information and marks it
    // online or offline; no message. False when busy.
    bool TestMachineConnection(int row, std::function<void(bool online)> done = {});

signals:
    // A batch that changes people (backup, template download, delete) ended, stopped or not.
    void peopleChanged();

private:
    struct OpenTerminal;
    struct PendingSingle;
    void onWorkerJobFinished();
    void markOnline(int clientNumber, bool online);
    void fillCache(int clientNumber, const QString &model, const QString &firmware);

    MachineListModel &m_list;
    TerminalWorker &m_worker;
    TerminalJobRunner &m_runner;
    DriverEnvironment m_env;
    std::shared_ptr<OpenTerminal> m_open;
    int m_runningCode = 0; // the batch code of the running job; 0: none
    std::shared_ptr<PendingSingle> m_pendingSingle;
};

} // namespace terminals
