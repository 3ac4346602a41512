/*
 * Every method takes the one mutex, so the server thread's add, full and noteWaiting and the store
 * thread's take and size always see the deque and the waiting flag in step.
 */
#include "terminals/server/PushQueue.h"

namespace terminals {

bool PushQueue::add(PushedRecord push)
{
    QMutexLocker lock(&m_mutex);
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(std::move(push));
    return wasEmpty;
}

bool PushQueue::full() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_queue.size()) >= m_capacity;
}

void PushQueue::noteWaiting()
{
    QMutexLocker lock(&m_mutex);
    m_waiting = true;
}

std::vector<PushedRecord> PushQueue::take(int max, bool &roomAgain)
{
    QMutexLocker lock(&m_mutex);
    // A negative max takes nothing rather than underflowing the count.
    const size_t n = std::min(m_queue.size(), size_t(std::max(0, max)));
    std::vector<PushedRecord> out(std::make_move_iterator(m_queue.begin()),
                                  std::make_move_iterator(m_queue.begin() + qsizetype(n)));
    m_queue.erase(m_queue.begin(), m_queue.begin() + qsizetype(n));
    roomAgain = roomAgainLocked();
    return out;
}

bool PushQueue::roomAgainLocked()
{
    // With capacity 100, a noted wait reports room only once 50 or fewer remain; clearing the flag
    // makes it say so once per wait.
    if (!m_waiting || int(m_queue.size()) > m_capacity / 2)
        return false;
    m_waiting = false;
    return true;
}

int PushQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_queue.size());
}

} // namespace terminals
