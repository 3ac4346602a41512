/*
 * Runs a watcher thread that polls a stop callback and interrupts one SQLite connection, until the
 * object is destroyed.
 */
#include "core/database/SqliteInterrupt.h"

#include <chrono>
#include <sqlite3.h>

namespace core {

SqliteInterruptOnStop::SqliteInterruptOnStop(sqlite3 *db, std::function<bool()> stopRequested)
{
    // With no connection or no callback, no thread starts and the destructor has nothing to join.
    if (!db || !stopRequested)
        return;
    m_watcher = std::thread([this, db, stop = std::move(stopRequested)] {
        std::unique_lock lock(m_mutex);
        while (!m_ending) {
            // Again and again: SQLite forgets an interrupt that comes while no statement runs.
            if (stop())
                sqlite3_interrupt(db);
            // The lock is held during each poll and released while waiting up to 50 ms or until
            // the destructor notifies.
            m_ended.wait_for(lock, std::chrono::milliseconds(50));
        }
    });
}

SqliteInterruptOnStop::~SqliteInterruptOnStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_ended.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

} // namespace core
