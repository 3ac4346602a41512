#include "core/jobs/JobRunner.h"

#include "core/jobs/JobContext.h"

#include <utility>

namespace core {

// Runs one job on the queue's thread with a fresh context and posts its end to the runner.
void JobRunner::runJob(Job *job, std::optional<DbConnectionInfo> database)
{
    if (m_beforeEachJob)
        m_beforeEachJob();
    JobEnd end;
    {
        JobContext context(*this, std::move(database));
        try {
            job->run(context);
        } catch (const std::exception &e) {
            end.error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            end.error = QStringLiteral("unknown exception");
        }
        end.stopped = context.stopRequested();
    } // the connection closes here, on the queue's thread
    QMetaObject::invokeMethod(this, [this, end] { deliver(end); }, Qt::QueuedConnection);
}

JobRunner::JobRunner(const QString &threadName, QObject *parent)
    : QObject(parent), m_threadName(threadName), m_queue(std::make_unique<WorkQueue>(threadName))
{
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
    m_queue->post([this, job = m_job.get(), database = std::move(database)]() mutable { runJob(job, std::move(database)); });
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
    m_queue->finish();
    if (waitMs < 0)
        return m_queue->wait();
    return m_queue->wait(QDeadlineTimer(waitMs));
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
