#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <functional>
#include <memory>

namespace core {

// A thread of its own that runs the tasks posted to it one at a time, in the order they were
// posted. Tasks may be posted from any thread; they run on the queue's thread, which therefore
// opens its own database connection (named after threadName). finish() lets the tasks already
// posted run and then ends the thread; nothing posted afterwards runs. No call here pumps events.
class WorkQueue {
public:
    explicit WorkQueue(const QString &threadName);
    ~WorkQueue(); // finish() and waits for the thread to end
    WorkQueue(const WorkQueue &) = delete;
    WorkQueue &operator=(const WorkQueue &) = delete;

    // False, with the task dropped, after finish().
    bool post(std::function<void()> task);
    void finish();
    // True once the thread has ended (after finish()); false when the deadline passed first.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    const QString &threadName() const { return m_threadName; }

private:
    class Thread;
    QString m_threadName;
    std::unique_ptr<Thread> m_thread;
};

} // namespace core
