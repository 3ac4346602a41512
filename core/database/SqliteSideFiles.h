#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The -wal and -shm files SQLite keeps beside a database in WAL mode. SQLite makes them whenever it
// reads such a database, a read-only look included, with the database's own mode, and a connection
// that could not write leaves them behind: beside a read-only database they are read-only, and once
// the database may be written again every save fails on them.

// The -wal and -shm beside `database` that are there and that this process may not write.
QStringList unwritableSqliteSideFiles(const QString &database);

// Notes which of the -wal and -shm beside `database` are missing when it is made. removeMade() takes
// away again those of them that are there now, so that a database looked at and refused is left as
// it was found; not while any process (this one included) holds a lock on the database or its -shm,
// where they may be another connection's, and never a -wal that holds anything.
class SqliteSideFiles {
public:
    explicit SqliteSideFiles(const QString &database);

    // Every connection this call follows must be closed.
    void removeMade() const;

private:
    QString m_database;
    bool m_walMissing = false;
    bool m_shmMissing = false;
};

} // namespace core
