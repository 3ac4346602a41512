/*
 * Runs posted tasks on one dedicated QThread in posting order. post() appends under a mutex and
 * wakes the thread, whose run() loop takes one task at a time and calls it outside the lock.
 * finish() sets a quit flag that refuses new posts while tasks already queued still run before
 * run() returns; the destructor finishes and then waits.
 */
#include "core/jobs/WorkQueue.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <utility>

namespace core {

class WorkQueue::Thread : public QThread {
public:
    explicit Thread(const QString &name) { setObjectName(name); }

    bool post(std::function<void()> task)
    {
        QMutexLocker lock(&m_mutex);
        if (m_quit)
            return false;
        m_tasks.push_back(std::move(task));
        m_wake.wakeAll();
        return true;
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
            std::function<void()> task;
            {
                QMutexLocker lock(&m_mutex);
                // Sleeps while there is nothing to do and no quit; after quit it keeps draining
                // and returns only once the deque is empty.
                while (m_tasks.empty() && !m_quit)
                    m_wake.wait(&m_mutex);
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            // Called outside the lock, so other threads, and the task itself, can post while it
            // runs without blocking on the mutex.
            task();
        }
    }

private:
    QMutex m_mutex;
    QWaitCondition m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_quit = false;
};

WorkQueue::WorkQueue(const QString &threadName)
    : m_threadName(threadName), m_thread(std::make_unique<Thread>(threadName))
{
    m_thread->start();
}

WorkQueue::~WorkQueue()
{
    finish();
    m_thread->wait();
}

bool WorkQueue::post(std::function<void()> task)
{
    // An empty std::function is refused here; calling it on the thread would throw
    // std::bad_function_call.
    return task && m_thread->post(std::move(task));
}

void WorkQueue::finish()
{
    m_thread->finish();
}

bool WorkQueue::wait(QDeadlineTimer deadline)
{
    return m_thread->wait(deadline);
}

} // namespace core
