#pragma once

#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>

namespace testsupport {

// A database that lives only while the object does, for checks that must not touch the
// program's own: SQLite in memory; PostgreSQL a new, empty database (made from template0, with a
// name of its own) on the server of the settings given, dropped again at the end. The connection
// is opened on first use, on the calling thread, so that a PostgreSQL scratch database can first be
// filled by a client program (pg_restore, through info()).
class ScratchDatabase {
public:
    explicit ScratchDatabase(const core::DbConnectionInfo &server);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // The settings that reach the scratch database (PostgreSQL).
    const core::DbConnectionInfo &info() const { return m_info; }
    // The connection; invalid, with error() set, when it cannot be opened.
    QSqlDatabase db();

private:
    core::DbConnectionInfo m_info;
    QString m_connection;
    bool m_created = false;
    QString m_error;
};

} // namespace testsupport
