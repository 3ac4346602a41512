#pragma once

#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// Full SQLite disks without a small mount. Each lives as long as the test needs the disk full and
// reaches the connections opened after it (a store opens its own on its thread).

// No room on the disk: a file that a connection opened later writes cannot grow. A write past a
// file's end fails as on a full disk (SQLITE_FULL); reads, writes within a file and the log's
// shared memory go through. Connections opened before are not touched. The log of the database
// of `db` is emptied first, so that a transaction whose pages stay in the cache meets the full
// disk at its commit, when it writes them to the log.
class FullDisk {
public:
    explicit FullDisk(const QSqlDatabase &db);
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};

// No page left in the database: PRAGMA max_page_count held to the pages it has, on `db` and on
// every connection opened later. The statement that needs a page fails with SQLITE_FULL. The cap
// is per connection: one opened meanwhile keeps it until it closes.
class NoNewPages {
public:
    explicit NoNewPages(const QSqlDatabase &db);
    ~NoNewPages();
    NoNewPages(const NoNewPages &) = delete;
    NoNewPages &operator=(const NoNewPages &) = delete;

private:
    QSqlDatabase m_db;
};

// Both ways, for a table of cases: the disk is full while what fill(db) returns lives.
struct FullDiskWay {
    const char *name;
    std::function<std::shared_ptr<void>(const QSqlDatabase &db)> fill;
};
std::vector<FullDiskWay> fullDiskWays();

} // namespace testsupport
