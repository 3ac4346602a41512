#include "core/jobs/JobRunner.h"

#include "core/jobs/JobContext.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <utility>

namespace core {

// The worker: waits for a job, runs it with a fresh context and posts its end to the runner.
class JobRunner::Thread : public QThread {
public:
    explicit Thread(JobRunner &owner) : m_owner(owner) { setObjectName(owner.threadName()); }

    void enqueue(Job *job, std::optional<DbConnectionInfo> database)
    {
        QMutexLocker lock(&m_mutex);
        m_next = job;
        m_database = std::move(database);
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
            Job *job = nullptr;
            std::optional<DbConnectionInfo> database;
            {
                QMutexLocker lock(&m_mutex);
                while (!m_next && !m_quit)
                    m_wake.wait(&m_mutex);
                if (!m_next)
                    return;
                job = std::exchange(m_next, nullptr);
                database = std::move(m_database);
            }
            JobEnd end;
            {
                JobContext context(m_owner, std::move(database));
                try {
                    job->run(context);
                } catch (const std::exception &e) {
                    end.error = QString::fromLocal8Bit(e.what());
                } catch (...) {
                    end.error = QStringLiteral("unknown exception");
                }
                end.stopped = context.stopRequested();
            } // the connection closes here, on this thread
            JobRunner *owner = &m_owner;
            QMetaObject::invokeMethod(owner, [owner, end] { owner->deliver(end); }, Qt::QueuedConnection);
        }
    }

private:
    JobRunner &m_owner;
    QMutex m_mutex;
    QWaitCondition m_wake;
    Job *m_next = nullptr;
    std::optional<DbConnectionInfo> m_database;
    bool m_quit = false;
};

JobRunner::JobRunner(const QString &threadName, QObject *parent)
    : QObject(parent), m_threadName(threadName), m_thread(std::make_unique<Thread>(*this))
{
    m_thread->start();
}

JobRunner::~JobRunner()
{
    shutdown(-1);
}

bool JobRunner::post(std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database)
{
    if (!job || m_job || m_shutDown)
        return false;
    m_stop = false;
    m_job = std::move(job);
    m_thread->enqueue(m_job.get(), std::move(database));
    return true;
}

void JobRunner::requestStop()
{
    m_stop = true;
}

bool JobRunner::shutdown(int waitMs)
{
    m_shutDown = true;
    requestStop();
    m_thread->finish();
    if (waitMs < 0)
        return m_thread->wait();
    return m_thread->wait(QDeadlineTimer(waitMs));
}

void JobRunner::deliver(const JobEnd &end)
{
    if (m_shutDown)
        return;
    std::unique_ptr<Job> job = std::move(m_job); // the runner is free again before the hand-over
    if (job)
        job->finished(end);
    emit finished(end);
}

} // namespace core
