#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace core {

// While it lives, interrupts the connection's statement (and SQLite's parsing of its schema, which
// no progress handler reaches) soon after `stopRequested` says so, so that Stop acts within a
// second whatever SQLite is doing.
class SqliteInterruptOnStop {
public:
    SqliteInterruptOnStop(sqlite3 *db, std::function<bool()> stopRequested);
    ~SqliteInterruptOnStop();
    SqliteInterruptOnStop(const SqliteInterruptOnStop &) = delete;
    SqliteInterruptOnStop &operator=(const SqliteInterruptOnStop &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_ending = false;
    std::thread m_watcher;
};

} // namespace core
