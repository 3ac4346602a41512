#pragma once

#include <QString>
#include <functional>

namespace core {

enum class SqliteTreeScan {
    Done,      // every row of the tree was visited
    Ended,     // the row callback asked to end early
    Stopped,   // stopRequested said so
    NotSqlite, // no SQLite header: SQLite itself says what the file is
    Damaged,   // a page out of the file, a loop, a cell out of its page, a tree too deep
};

// Where our own reading found a tree damaged, for the operator (in the chosen language, by the
// reader's caller) and for err.log (describe).
struct SqliteTreeDamage {
    enum class Kind {
        PageSize,       // the header's page size is none SQLite uses (number: the size)
        PageOutOrTwice, // a page out of the file, or reached a second time (a loop)
        TooDeep,        // the tree is deeper than SQLite reads (number: that depth)
        PageUnreadable, // a page could not be read
        NotTablePage,   // a page that is no page of a table (number: its kind byte)
        CellsBeyondRoom,
        CellOutOfPage,
    };
    Kind kind = Kind::PageUnreadable;
    quint32 page = 0;
    quint32 number = 0;
    QString describe() const;
};

// Visits the payload size of every row of a table b-tree of a SQLite file, read from the file
// itself with nothing of SQLite, so that what SQLite would parse or load can be measured before it
// does. Page 1 is the schema table. One page is held at a time, each page is visited once, and the
// tree is at most as deep as SQLite itself reads. `row` returns false to end; `stopRequested` is
// asked at every page. `damage` says where a damaged tree failed.
SqliteTreeScan ScanSqliteTableTree(const QString &file, quint32 rootPage,
                                   const std::function<bool(quint64 payload)> &row,
                                   const std::function<bool()> &stopRequested, SqliteTreeDamage *damage);

} // namespace core
