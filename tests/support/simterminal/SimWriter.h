#pragma once

#include "support/simterminal/SimFaults.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace simterminal {

// Writes a connection's answers in order, each after its pause; closes the connection when an
// answer says so.
class SimWriter : public QObject {
    Q_OBJECT
public:
    SimWriter(std::function<void(const QByteArray &)> write, std::function<void()> close, QObject *parent);

    void send(const SimAnswer &answer);
    void clear() { m_queue.clear(); }
    // Answers still waiting for their time.
    bool pending() const { return !m_queue.empty(); }

private:
    void drain();

    struct Pending {
        SimOutput out;
        qint64 due = 0;
    };
    std::function<void(const QByteArray &)> m_write;
    std::function<void()> m_close;
    std::deque<Pending> m_queue;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastDue = 0;
};

} // namespace simterminal
