#pragma once

#include "terminals/protocol/Record.h"
#include "terminals/server/ClientModeTerminals.h"

#include <QMetaType>
#include <QMutex>
#include <deque>
#include <vector>

namespace terminals {

// A record a registered client-mode terminal pushed, with that terminal.
struct PushedRecord {
    AttendanceRecord record;
    ClientModeTerminal terminal;
};

// The pushes on their way from the server thread to the store thread, in arrival order. It is
// bounded by the server: once it holds `capacity` pushes the server stops reading the connections
// that push (TCP holds their terminals back) and notes that it waits; the store says when there is
// room again (half the capacity free), and the server reads on.
class PushQueue {
public:
    explicit PushQueue(int capacity) : m_capacity(capacity) {}

    // Server thread. True when the queue was empty before: the store has to be woken.
    bool add(PushedRecord push);
    bool full() const;
    // Server thread: a connection waits for room.
    void noteWaiting();

    // Store thread: the oldest pushes, at most `max`. roomAgain: connections waited and there is
    // room now (it is said once per wait).
    std::vector<PushedRecord> take(int max, bool &roomAgain);
    int size() const;
    int capacity() const { return m_capacity; }

private:
    bool roomAgainLocked();

    mutable QMutex m_mutex;
    std::deque<PushedRecord> m_queue;
    const int m_capacity;
    bool m_waiting = false;
};

} // namespace terminals

Q_DECLARE_METATYPE(terminals::PushedRecord)
