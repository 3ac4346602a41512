#pragma once

#include <QSqlDatabase>
#include <functional>
#include <memory>

namespace core {

// While it lives, a Stop pressed ends the statement running on `db` within a moment: SQLite's
// sqlite3_interrupt, or a cancel request to the PostgreSQL server, sent from a thread of its own
// that polls `stopRequested`. A long statement (an index built, a table emptied) then fails, and
// the caller takes the failure as stopped. End it before the commit, which must not be cut.
class StatementStopWatch {
public:
    StatementStopWatch(const QSqlDatabase &db, std::function<bool()> stopRequested);
    ~StatementStopWatch();
    StatementStopWatch(const StatementStopWatch &) = delete;
    StatementStopWatch &operator=(const StatementStopWatch &) = delete;

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace core
