#pragma once

#include "core/database/BackupRows.h"
#include "core/database/RestoreSizeBound.h"
#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace core {

// Another workstation on the database: the live tables are locked first (a batch of theirs
// already under way ends before), then every other session on the database is listed, this
// process's own connections left out; any one refuses the restore, naming how many there are and
// their login, program and host. Runs inside the caller's transaction, which keeps the locks.
// The wait for the locks (up to a minute) ends within a moment of `stop`, with `stopped` set.
// False with `error` set when the server cannot be asked.
bool refuseOtherSessions(QSqlDatabase &db, const std::function<bool()> &stop, std::optional<RestoreRefusal> *refusal,
                         bool *stopped, QString *error);

struct PgLiveCopy {
    bool ok = false;
    bool stopped = false;
    std::optional<RestoreRefusal> refusal; // the archive, or another workstation, refused
    QString error;                         // any other failure
    QString cause;                         // what the server reported of it, in the chosen language
};

// Restores an archive's rows into the live PostgreSQL database in one transaction on a connection
// of its own: the tables locked and other workstations refused (refuseOtherSessions), then our
// schema and the archive's rows read as data (`archive`: PgBackupRows) and written with the
// program's own COPY (CopyBackupIntoLive). Anything but success rolls back, leaving the data as it
// was.
PgLiveCopy CopyPgArchiveIntoLive(const DbConnectionInfo &database, BackupRows &archive,
                                 const std::function<bool()> &stopRequested,
                                 const std::function<void(const QString &table)> &tableStarted,
                                 RestoreSizeBound *sizeBound = nullptr);

} // namespace core
