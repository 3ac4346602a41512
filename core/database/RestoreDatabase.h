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
};

enum class RestoreOutcome {
    Restored,   // the backup is the database now; the program must end ([Resource] RestoreDBProcess2)
    NotChosen,  // no file picked, or the database's own file: nothing happens
    NotLocal,   // a PostgreSQL server on another computer ([Message] Msg233)
    NotABackup, // the file is not an intact backup of this program ([Resource] RestoreNotBackup)
    Failed,     // the database is as before ([Resource] RestoreDBProcess3; the reason in err.log)
};

// Restores the database from a backup the operator picks. A file that is not a backup of this
// program is refused before anything changes: a SQLite file must open, pass integrity_check and
// hold this program's tables; a PostgreSQL archive must be readable by pg_restore --list and hold
// them. SQLite: the backup is copied to a temporary file beside the database and checked there;
// the current file is kept as "<database>.dat" and the copy renamed into its place. PostgreSQL
// (only when the server runs on this computer): pg_restore in one transaction. The checks and
// pg_restore run on `runner`'s thread; `done` gets the outcome on the user-interface thread (at
// once when nothing is to be done).
void RestoreDatabase(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const std::function<void(RestoreOutcome)> &done);

} // namespace core
