#pragma once

#include "core/settings/ConnectionString.h"

#include <QString>
#include <functional>

namespace core {

class JobRunner;

// What restoring needs of the program around it.
struct RestoreEnvironment {
    // A PostgreSQL server runs on this computer (PgServerIsLocal on the program's connection).
    std::function<bool()> serverIsLocal;
    // The backup the operator picks, offered with a file filter in the language files' notation
    // ("Text|*.ext"); empty when none was picked.
    std::function<QString(const QString &filter)> chooseFile;
    // Lets go of the database before it is replaced: the terminal server stopped and every
    // connection of the program to it closed.
    std::function<void()> releaseDatabase;
    // Opens the database again after a restore that failed once it had been let go.
    std::function<void()> reopenDatabase;
    // The progress window's title while the backup is copied and checked.
    QString title;
};

// The largest backup a restore takes.
inline constexpr qint64 kMaxRestoreFileSize = qint64{4} * 1024 * 1024 * 1024;

enum class RestoreOutcome {
    Restored,   // the backup is the database now; the program must end ([Resource] RestoreDBProcess2)
    NotChosen,  // no file picked, or the database's own file: nothing happens
    NotLocal,   // a PostgreSQL server on another computer ([Message] Msg233)
    NotABackup, // the file is not an intact backup of this program ([Resource] RestoreNotBackup, and
                // for a schema of another kind the object it differs in)
    NotAFile,   // a link, a pipe, a device or a folder, or a file over 4 GiB ([Resource]
                // RestoreNotRegularFile, RestoreTooLarge)
    Stopped,    // the operator pressed Stop before the database was let go: it is as before
    Failed,     // the database is as before ([Resource] RestoreDBProcess3; the reason in err.log)
};

// Restores the database from a backup the operator picks. Only a regular file (not through a
// link) of at most 4 GiB is taken, and one that is not a backup of this program is refused before
// the database is let go: its whole schema must be one the program makes from its own scripts
// (CheckSqliteDatabaseFile, CheckPgBackupFile); the refusal names the first object it differs in.
// SQLite: the backup is copied to a temporary file beside the database and checked there; the
// current file is kept as "<database>.dat" and the copy renamed into its place. PostgreSQL (only
// when the server runs on this computer): pg_restore in one transaction. The copy, the checks and
// pg_restore run on `runner`'s thread, shown in the progress window, whose Stop ends the restore
// before the database is let go; `done` gets the outcome on the user-interface thread (at once
// when nothing is to be done).
void RestoreDatabase(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const std::function<void(RestoreOutcome)> &done);

} // namespace core
