#include "terminals/worker/TerminalWorker.h"

#include "core/database/DbConnection.h"
#include "core/dialogs/OperatorUi.h"
#include "core/shutdown/ClosingFlag.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <deque>

namespace terminals {

struct JobContext::Job {
    TerminalJob job;
};

class TerminalWorker::Thread : public QThread {
public:
    explicit Thread(TerminalWorker &owner) : m_owner(owner) { setObjectName(QStringLiteral("terminal-worker")); }

    void enqueue(TerminalJob job, bool cleanUp)
    {
        QMutexLocker lock(&m_mutex);
        m_jobs.push_back(Queued{std::move(job), cleanUp});
        m_wake.wakeAll();
    }
    void finish()
    {
        QMutexLocker lock(&m_mutex);
        m_quit = true;
        m_wake.wakeAll();
    }

protected:
    void run() override
    {
        for (;;) {
            JobContext::Job job;
            bool cleanUp = false;
            {
                QMutexLocker lock(&m_mutex);
                while (m_jobs.empty() && !m_quit)
                    m_wake.wait(&m_mutex);
                if (m_jobs.empty())
                    return;
                job.job = std::move(m_jobs.front().job);
                cleanUp = m_jobs.front().cleanUp;
                m_jobs.pop_front();
            }
            bool stopped = false;
            {
                JobContext context(m_owner, job);
                if (job.job.run)
                    job.job.run(context);
                stopped = context.stopRequested();
            } // the connection closes here, on this thread
            if (cleanUp)
                continue; // the worker was never busy with it
            m_owner.m_busy = false;
            emit m_owner.jobFinished(stopped);
        }
    }

private:
    struct Queued {
        TerminalJob job;
        bool cleanUp = false;
    };
    TerminalWorker &m_owner;
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<Queued> m_jobs;
    bool m_quit = false;
};

JobContext::JobContext(TerminalWorker &worker, Job &job) : m_worker(worker), m_job(job) {}

JobContext::~JobContext() = default;

void JobContext::line(const QString &text) { emit m_worker.progressLine(text); }
void JobContext::step(const QString &text) { emit m_worker.progressStep(text); }
void JobContext::position(int value) { emit m_worker.progressPosition(value); }
void JobContext::range(int steps) { emit m_worker.progressRange(steps); }
void JobContext::online(int clientNumber, bool online) { emit m_worker.machineOnline(clientNumber, online); }
void JobContext::opLog(const QString &text) { emit m_worker.opLogLine(text); }

bool JobContext::cancelled() const
{
    return core::Closing || m_worker.m_cancelled;
}

bool JobContext::stopRequested() const
{
    return cancelled() || !core::OpRunning;
}

bool JobContext::wait(int ms) const
{
    LinkEnv env;
    env.cancelled = [this] { return stopRequested(); };
    return WaitSliced(ms, env);
}

QSqlDatabase JobContext::database()
{
    if (!m_job.job.database)
        return {};
    if (!m_db) {
        m_db = std::make_unique<core::ThreadDatabase>(*m_job.job.database);
        m_dbError = m_db->error();
    }
    return m_db->isOpen() ? m_db->database() : QSqlDatabase();
}

const TextSnapshot &JobContext::texts() const { return m_job.job.texts; }

SessionOptions JobContext::sessionOptions() const
{
    SessionOptions o = m_job.job.session;
    std::function<bool()> posted = o.env.cancelled;
    o.env.cancelled = [this, posted] { return cancelled() || (posted && posted()); };
    o.stopRequested = [] { return !core::OpRunning; };
    return o;
}

TerminalWorker::TerminalWorker(QObject *parent) : QObject(parent), m_thread(std::make_unique<Thread>(*this))
{
    m_thread->start();
}

TerminalWorker::~TerminalWorker()
{
    shutdown(-1);
}

bool TerminalWorker::post(TerminalJob job)
{
    if (core::Closing || !m_thread->isRunning())
        return false;
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true))
        return false;
    m_cancelled = false;
    m_thread->enqueue(std::move(job), false);
    return true;
}

bool TerminalWorker::postCleanUp(TerminalJob job)
{
    if (core::Closing || !m_thread->isRunning())
        return false;
    m_thread->enqueue(std::move(job), true);
    return true;
}

void TerminalWorker::cancel()
{
    m_cancelled = true;
}

bool TerminalWorker::shutdown(int waitMs)
{
    cancel();
    m_thread->finish();
    if (waitMs < 0)
        return m_thread->wait();
    return m_thread->wait(QDeadlineTimer(waitMs));
}

} // namespace terminals
