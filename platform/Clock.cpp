/*
 * Routes every request for the current time through one mutex-guarded replaceable function,
 * falling back to the system clock when none is set; ManualClock installs itself as that function
 * for its lifetime.
 */
#include "platform/Clock.h"

#include <QMutex>

namespace platform {

namespace {
QMutex g_mutex;
std::function<QDateTime()> g_source;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&g_mutex);
    return g_source ? g_source() : QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_mutex);
    g_source = std::move(source);
}

ManualClock::ManualClock(const QDateTime &start) : m_now(start)
{
    Clock::setSource([this] { return m_now; });
}

ManualClock::~ManualClock() { Clock::setSource(nullptr); }

} // namespace platform
