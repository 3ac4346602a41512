/*
 * Runs terminal jobs one at a time on a core::WorkQueue thread. post and postCleanUp wrap each
 * TerminalJob and hand it to the queue. runJob then builds a TerminalJobContext around the job on
 * that thread, runs it and, for ordinary jobs, clears m_busy and emits jobFinished. The context
 * turns the job's progress calls into the worker's signals, opens a per-job ThreadDatabase on
 * demand, and combines core::Closing, core::OpRunning and the worker's m_cancelled into its stop
 * checks. m_busy admits one ordinary job at a time, while clean-up jobs skip that gate and simply
 * run in queue order.
 */
#include "terminals/worker/TerminalWorker.h"

#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/jobs/WorkQueue.h"
#include "core/shutdown/ClosingFlag.h"

#include <utility>

namespace terminals {

struct TerminalJobContext::Job {
    TerminalJob job;
};

// Runs one posted job on the queue's thread; the job's connection closes with its context, there.
void TerminalWorker::runJob(TerminalJob job, bool cleanUp)
{
    // The job lives in this local Job so the context can hold it by reference. The inner scope
    // destroys the context, and with it any connection it opened, before m_busy is cleared and
    // jobFinished is emitted.
    TerminalJobContext::Job posted{std::move(job)};
    bool stopped = false;
    {
        TerminalJobContext context(*this, posted);
        if (posted.job.run)
            posted.job.run(context);
        // Read inside the scope because the context no longer exists after it.
        stopped = context.stopRequested();
    }
    if (cleanUp)
        return; // the worker was never busy with it
    // Cleared before the emit, so by the time a receiver handles the queued jobFinished, post
    // already accepts the next job.
    m_busy = false;
    emit jobFinished(stopped);
}

TerminalJobContext::TerminalJobContext(TerminalWorker &worker, Job &job) : m_worker(worker), m_job(job) {}

TerminalJobContext::~TerminalJobContext() = default;

void TerminalJobContext::line(const QString &text) { emit m_worker.progressLine(text); }
void TerminalJobContext::step(const QString &text) { emit m_worker.progressStep(text); }
void TerminalJobContext::position(int value) { emit m_worker.progressPosition(value); }
void TerminalJobContext::range(int steps) { emit m_worker.progressRange(steps); }
void TerminalJobContext::online(int clientNumber, bool online) { emit m_worker.machineOnline(clientNumber, online); }
void TerminalJobContext::opLog(const QString &text) { emit m_worker.opLogLine(text); }

bool TerminalJobContext::cancelled() const
{
    return core::Closing || m_worker.m_cancelled;
}

bool TerminalJobContext::stopRequested() const
{
    return cancelled() || !core::OpRunning;
}

bool TerminalJobContext::wait(int ms) const
{
    LinkEnv env;
    // Each slice of WaitSliced checks stopRequested, so Stop, closing or cancel ends the wait
    // early and it returns false.
    env.cancelled = [this] { return stopRequested(); };
    return WaitSliced(ms, env);
}

QSqlDatabase TerminalJobContext::database()
{
    if (!m_job.job.database)
        return {};
    // Opened at most once per context: after a failed open, later calls reuse the same object,
    // keep the first error and return an invalid database.
    if (!m_db) {
        m_db = std::make_unique<core::ThreadDatabase>(*m_job.job.database);
        m_dbError = m_db->error();
    }
    return m_db->isOpen() ? m_db->database() : QSqlDatabase();
}

const TextSnapshot &TerminalJobContext::texts() const { return m_job.job.texts; }

SessionOptions TerminalJobContext::sessionOptions() const
{
    SessionOptions o = m_job.job.session;
    std::function<bool()> posted = o.env.cancelled;
    // The posted check is copied into the closure, so the session ends its waits on either this
    // worker's cancel or the job's own check. Stop is offered separately through stopRequested.
    o.env.cancelled = [this, posted] { return cancelled() || (posted && posted()); };
    o.stopRequested = [] { return !core::OpRunning; };
    return o;
}

TerminalWorker::TerminalWorker(QObject *parent)
    : QObject(parent), m_queue(std::make_unique<core::WorkQueue>(QStringLiteral("terminal-worker")))
{
}

TerminalWorker::~TerminalWorker()
{
    shutdown(-1);
}

bool TerminalWorker::enqueue(TerminalJob job, bool cleanUp)
{
    // The closure holds one shared instance of the job; runJob moves it out when the queue runs
    // the closure.
    auto posted = std::make_shared<TerminalJob>(std::move(job));
    return m_queue->post([this, posted, cleanUp] { runJob(std::move(*posted), cleanUp); });
}

bool TerminalWorker::post(TerminalJob job)
{
    if (core::Closing)
        return false;
    bool idle = false;
    // Only the caller that flips m_busy from false to true goes on; a post while a job is queued
    // or running returns false.
    if (!m_busy.compare_exchange_strong(idle, true))
        return false;
    // Clears a cancel left from the previous job so it does not stop this one at once.
    m_cancelled = false;
    if (enqueue(std::move(job), false))
        return true;
    m_busy = false; // the worker has ended
    return false;
}

bool TerminalWorker::postCleanUp(TerminalJob job)
{
    // No m_busy check, so a clean-up can be queued while an ordinary job runs and simply runs
    // after it.
    return !core::Closing && enqueue(std::move(job), true);
}

void TerminalWorker::cancel()
{
    m_cancelled = true;
}

bool TerminalWorker::shutdown(int waitMs)
{
    cancel();
    m_queue->finish();
    // A negative waitMs waits without limit, as the destructor does with -1.
    return m_queue->wait(waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs));
}

} // namespace terminals
