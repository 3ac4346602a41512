#pragma once

#include <QDateTime>
#include <functional>

namespace platform {

// "Now" for the whole program, replaceable so that tests drive timers and dates.
class Clock {
public:
    static QDateTime now(); // local civil time
    static void setSource(std::function<QDateTime()> source); // nullptr restores the system clock
};

// A test clock that only moves when told.
class ManualClock {
public:
    explicit ManualClock(const QDateTime &start);
    ~ManualClock(); // restores the system clock
    void set(const QDateTime &t) { m_now = t; }
    void advanceSeconds(qint64 s) { m_now = m_now.addSecs(s); }
    QDateTime now() const { return m_now; }

private:
    QDateTime m_now;
};

} // namespace platform
