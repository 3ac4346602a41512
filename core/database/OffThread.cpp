/*
 * Runs `work` on a new named thread and blocks the caller until it finishes, pumping between
 * waits.
 */
#include "core/database/OffThread.h"

#include <QDeadlineTimer>
#include <QThread>
#include <memory>

namespace core {

void runOffThread(const QString &name, const std::function<void()> &work, const std::function<void()> &pump)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->setObjectName(name);
    thread->start();
    // Each wait times out after 100 ms, so `pump` runs about that often; without a pump it just
    // waits.
    while (!thread->wait(QDeadlineTimer(100)))
        if (pump)
            pump();
}

} // namespace core
