/*
 * Lets a Stop cut short the statement running on a connection: the constructor picks an interrupt
 * for the connection's driver and starts a thread that polls the stop flag, and the destructor
 * ends and joins that thread. With no stop flag, or a connection of neither driver, no thread
 * starts and the destructor does nothing.
 */
#include "core/database/StatementStopWatch.h"

#include "core/database/DriverHandle.h"

#include <QSqlDatabase>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <postgresql/libpq-fe.h>
#include <sqlite3.h>
#include <thread>

namespace core {

namespace {

constexpr std::chrono::milliseconds kPoll{50};

} // namespace

// Shared by the owning object and its thread; it lives on the heap so the pointer the thread holds
// stays valid until the join.
struct StatementStopWatch::Watch {
    std::function<void()> interrupt;
    std::function<bool()> stopRequested;
    std::mutex mutex;
    std::condition_variable wake;
    bool ended = false;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        // Wakes every 50 ms, or at once when the destructor sets ended, so a Stop is acted on
        // within about 50 ms.
        while (!wake.wait_for(lock, kPoll, [this] { return ended; })) {
            // Sent again while Stop stands: a request between two statements ends none of them.
            if (stopRequested())
                interrupt();
        }
    }
};

StatementStopWatch::StatementStopWatch(const QSqlDatabase &db, std::function<bool()> stopRequested)
{
    if (!stopRequested)
        return;
    std::function<void()> interrupt;
    if (sqlite3 *handle = sqliteHandleOf(db)) {
        interrupt = [handle] { sqlite3_interrupt(handle); };
    } else if (PGconn *conn = pgConnOf(db)) {
        std::shared_ptr<PGcancel> cancel(PQgetCancel(conn), PQfreeCancel);
        if (cancel)
            interrupt = [cancel] {
                char error[256];
                PQcancel(cancel.get(), error, sizeof error);
            };
    }
    if (!interrupt)
        return;
    m_watch = std::make_unique<Watch>();
    m_watch->interrupt = std::move(interrupt);
    m_watch->stopRequested = std::move(stopRequested);
    m_watch->thread = std::thread([watch = m_watch.get()] { watch->run(); });
}

StatementStopWatch::~StatementStopWatch()
{
    if (!m_watch)
        return;
    {
        const std::lock_guard lock(m_watch->mutex);
        m_watch->ended = true;
    }
    m_watch->wake.notify_one();
    m_watch->thread.join();
}

} // namespace core
