#include "support/FullDisk.h"

#include "core/database/DriverHandle.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testsupport {

namespace {

// A cap below the pages the database has is raised to them: 1 is "no more than now".
int capPages(sqlite3 *db, char ** = nullptr, const sqlite3_api_routines * = nullptr)
{
    return sqlite3_exec(db, "PRAGMA max_page_count=1", nullptr, nullptr, nullptr);
}

using Entry = void (*)();

} // namespace

NoNewPages::NoNewPages(const QSqlDatabase &db) : m_db(db)
{
    sqlite3 *handle = core::sqliteHandleOf(db);
    EXPECT_NE(handle, nullptr) << "not an open SQLite connection";
    if (handle) {
        EXPECT_EQ(capPages(handle), SQLITE_OK) << sqlite3_errmsg(handle);
    }
    sqlite3_auto_extension(reinterpret_cast<Entry>(&capPages));
}

NoNewPages::~NoNewPages()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&capPages));
    if (sqlite3 *handle = core::sqliteHandleOf(m_db))
        sqlite3_exec(handle, "PRAGMA max_page_count=2147483646", nullptr, nullptr, nullptr);
}

} // namespace testsupport
