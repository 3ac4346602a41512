/*
 * Implements the sliced wait that links use to sleep while still noticing cancellation.
 */
#include "terminals/link/Link.h"

#include <QDeadlineTimer>
#include <QThread>

namespace terminals {

bool WaitSliced(int ms, const LinkEnv &env, const std::function<bool()> &alsoStop)
{
    QDeadlineTimer deadline(qMax(0, ms));
    for (;;) {
        if (env.isCancelled() || (alsoStop && alsoStop()))
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return true;
        // Each sleep is capped at 100 ms so cancellation is seen quickly: 250 ms sleeps about 100,
        // 100, then 50.
        QThread::msleep(quint64(qMin<qint64>(left, 100)));
    }
}

} // namespace terminals
