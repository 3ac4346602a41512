#pragma once

#include "core/settings/ConnectionString.h"
#include "terminals/link/TerminalSession.h"
#include "terminals/worker/TextSnapshot.h"

#include <QObject>
#include <QSqlDatabase>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace core {
class ThreadDatabase;
class WorkQueue;
}

namespace terminals {

class TerminalWorker;

// What a job sees of the program while it runs on the worker thread. Everything the user-interface
// thread must show leaves as a queued signal; nothing here shows a dialog.
class TerminalJobContext {
public:
    void line(const QString &text);        // a progress memo line
    void step(const QString &text);        // the progress window's current step
    void position(int value);              // the gauge
    void range(int steps);                 // the gauge's steps, once the job knows them
    void online(int clientNumber, bool online); // the terminal list's online mark
    void opLog(const QString &text);       // an operation-log line

    // Stop was pressed (OpRunning cleared), the program is closing or the job was cancelled.
    bool stopRequested() const;
    // The program is closing or the job was cancelled: every wait ends.
    bool cancelled() const;
    // Sleeps in slices of at most 100 ms; false when stopped on the way.
    bool wait(int ms) const;

    // The worker's own database connection, opened on first use from the connection the job was
    // posted with; invalid when the job has none or it cannot be opened.
    QSqlDatabase database();
    QString databaseError() const { return m_dbError; }

    const TextSnapshot &texts() const;
    // The session options posted with the job, with this job's cancel and Stop checks.
    SessionOptions sessionOptions() const;

private:
    friend class TerminalWorker;
    struct Job;
    TerminalJobContext(TerminalWorker &worker, Job &job);
    ~TerminalJobContext();

    TerminalWorker &m_worker;
    Job &m_job;
    std::unique_ptr<core::ThreadDatabase> m_db;
    QString m_dbError;
};

// A piece of terminal work with what it needs from the user-interface thread, all copied when it
// is posted.
struct TerminalJob {
    std::function<void(TerminalJobContext &)> run;
    TextSnapshot texts;
    std::optional<core::DbConnectionInfo> database;
    SessionOptions session;
};

// The terminal worker: one thread ("terminal-worker", a core::WorkQueue) that runs every terminal
// exchange, one job at a time. The object lives on the user-interface thread; its signals are emitted on the worker
// thread and reach receivers there as queued calls.
class TerminalWorker : public QObject {
    Q_OBJECT
public:
    explicit TerminalWorker(QObject *parent = nullptr);
    ~TerminalWorker() override; // cancels and ends the thread

    // Starts the job; false when a job runs or the program is closing.
    bool post(TerminalJob job);
    // Queues clean-up that leaves the worker free (closing a link a dialog left open): a job posted
    // meanwhile runs after it. It has no jobFinished. False when the program is closing.
    bool postCleanUp(TerminalJob job);
    bool isBusy() const { return m_busy; }
    // Cancels the running job: its waits end at once (exit).
    void cancel();
    // Cancels and ends the thread, waiting at most waitMs; false when it did not end in time.
    bool shutdown(int waitMs);

signals:
    void progressLine(const QString &text);
    void progressStep(const QString &text);
    void progressPosition(int value);
    void progressRange(int steps);
    void machineOnline(int clientNumber, bool online);
    void opLogLine(const QString &text);
    void jobFinished(bool stopped);

private:
    friend class TerminalJobContext;
    bool enqueue(TerminalJob job, bool cleanUp);
    void runJob(TerminalJob job, bool cleanUp); // on the worker thread
    std::unique_ptr<core::WorkQueue> m_queue;
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_cancelled{false};
};

} // namespace terminals
