#pragma once

#include "core/settings/ConnectionString.h"

#include <QString>
#include <functional>
#include <optional>

namespace core {

class JobRunner;

// What restoring needs of the program around it.
struct RestoreEnvironment {
    // A PostgreSQL server runs on this computer (PgServerIsLocal on the program's connection).
    std::function<bool()> serverIsLocal;
    // The backup the operator picks, offered with a file filter in the language files' notation
    // ("Text|*.ext"); empty when none was picked.
    std::function<QString(const QString &filter)> chooseFile;
    // Lets go of the database before it is replaced: the program's own writers (terminal server,
    // downloads, real time, scheduled work) stopped and every connection of the program closed.
    std::function<void()> releaseDatabase;
    // Opens the database again after a restore that failed once it had been let go.
    std::function<void()> reopenDatabase;
    // The progress window's title while the backup is copied and checked.
    QString title;
    // The room on a folder's volume; empty: roomOnVolume (RestoreSizeBound).
    std::function<std::optional<qint64>(const QString &folder)> roomOf;
};

// The page cache of a SQLite restore's connection (KiB): the whole restore is one transaction, and
// its index pages stay in memory rather than spilling into the log on the way.
inline constexpr int kRestoreCacheKiB = 32 * 1024;

// The largest backup a restore takes.
inline constexpr qint64 kMaxRestoreFileSize = qint64{4} * 1024 * 1024 * 1024;

enum class RestoreOutcome {
    Restored,   // the backup is the database now; the program must end ([Resource] RestoreDBProcess2)
    NotChosen,  // no file picked, or the database's own file (by any of its names): nothing happens
    NotLocal,   // a PostgreSQL server on another computer ([Message] Msg233)
    NotABackup, // refused: the box's first line names what is at fault (RestoreFault: [Resource]
                // RestoreNotBackup for a file that is no backup of ours, RestoreCannotRestore for a
                // backup that cannot be restored or that others could have put or changed,
                // RestoreScriptsOpen for our creation scripts, RestoreRefused* for the other
                // workstations, the database, the room or the memory), then the cause
    NotAFile,   // a link, a pipe, a device or a folder, or a file over 4 GiB ([Resource]
                // RestoreNotRegularFile, RestoreTooLarge)
    Stopped,    // the operator pressed Stop: the database is as before
    Failed,     // the database is as before ([Resource] RestoreDBProcess3 with the cause)
};

// Restores the database from a backup the operator picks. Only a regular file (not through a
// link) of at most 4 GiB is taken, copied first into a private file, and only one that no other
// user could have put or changed (CopyBackupSource; refused NotABackup, the box naming every fault
// of the file and its folders and the one mend, a copy into a folder of the user's own, before the
// database is let go). Nothing of the backup runs:
// SQLite: the copy is read as data (SqliteBackupRows); a file that is no backup of ours is refused
// before the database is let go. The previous file is kept as "<database>.dat"; then, in one
// transaction holding the write lock, the live database gets our own schema and the backup's rows
// of our tables, each value checked (CopyBackupIntoLive), so a refusal, a failure or Stop leaves it
// as it was. PostgreSQL (only when the server runs on this computer): restorePostgres. Every
// refusal and failure names its cause in the box, what SQLite or the server reported said in the
// chosen language (DatabaseFailure). The steps run on `runner`'s thread in one progress window
// (JobProgressWindow: OpRunning set, one Stop for every step), which ends on the outcome; `done`
// gets the outcome on the user-interface thread (at once when nothing is to be done).
void RestoreDatabase(JobRunner &runner, const DbConnectionInfo &database, const RestoreEnvironment &env,
                     const std::function<void(RestoreOutcome)> &done);

} // namespace core
