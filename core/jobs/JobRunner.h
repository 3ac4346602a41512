#pragma once

#include "core/jobs/Job.h"
#include "core/jobs/WorkQueue.h"
#include "core/settings/ConnectionString.h"

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace core {

// Runs long work off the user-interface thread: one worker thread, one job at a time. The object
// lives on the user-interface thread. A job's progress reaches the signals below as queued calls,
// in the order it was reported, and its end comes last: the job's finished() and then finished(),
// both on the user-interface thread. Stop is an atomic flag the job reads between its items; no
// call here waits for the user-interface thread or pumps events.
class JobRunner : public QObject {
    Q_OBJECT
public:
    // threadName names the worker thread and with it its connection ("palvenora-" + threadName).
    explicit JobRunner(const QString &threadName = QStringLiteral("job-worker"), QObject *parent = nullptr);
    ~JobRunner() override; // asks the job to stop and waits for the thread to end

    // Starts the job on the worker; database: the settings its connection is opened from
    // (DM.connectionInfo(), copied now). False, with the job dropped, while a job runs or after
    // shutdown().
    bool post(std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database = std::nullopt);
    // From post() until the job's end has been delivered.
    bool isBusy() const { return bool(m_job); }
    // Asks the running job to stop at its next item boundary.
    void requestStop();
    // Asks the job to stop and ends the thread, waiting at most waitMs (no limit when negative);
    // false when the thread did not end in time. No job is taken afterwards and a job that ends
    // later is not delivered.
    bool shutdown(int waitMs);
    const QString &threadName() const { return m_threadName; }
    // Tests: runs on the worker before each job, so that a test can hold a job there until the
    // window has done something. Set before the first post.
    void setBeforeEachJob(std::function<void()> hold) { m_beforeEachJob = std::move(hold); }

signals:
    void progressText(const QString &text);
    void progressLine(const QString &line);
    void progressPercent(int percent);
    void finished(const core::JobEnd &end);

private:
    friend class JobContext;
    void runJob(Job *job, std::optional<DbConnectionInfo> database);
    void deliver(const JobEnd &end);

    QString m_threadName;
    std::unique_ptr<WorkQueue> m_queue;
    std::unique_ptr<Job> m_job; // user-interface thread; the worker runs it between post and deliver
    std::atomic<bool> m_stop{false};
    std::function<void()> m_beforeEachJob;
    bool m_shutDown = false;
};

} // namespace core
