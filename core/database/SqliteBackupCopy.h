#pragma once

#include "core/database/BackupSource.h"
#include "core/database/FolderRule.h"
#include "core/database/SqliteFileTree.h"

#include <QString>
#include <optional>

namespace core {

class JobContext;

// What became of the write-ahead log ("-wal") beside a SQLite backup.
struct SqliteBackupLog {
    enum class State {
        None,          // none beside the backup
        Folded,        // read into the copy
        NotOwn,        // not a regular file of the backup's owner (a link, a pipe, a device, a folder,
                       // another user's, or a second name of another file in a sticky folder): not read,
                       // and the backup refused; `owner` says whose it is
        Damaged,       // SQLite could not read it into the copy (its result code in `code`), or what it
                       // wrote there left a sound schema table damaged (`damage`)
        FolderRefused, // the copy's folder failed the folder rule when the log was to be folded in
                       // (`faults`): SQLite opens nothing there, the copy removed
    };
    State state = State::None;
    int code = 0;
    std::optional<SqliteTreeDamage> damage;
    QString owner;             // the log's owner (userLabel), for NotOwn and where `beside` is NotBackups
    QList<FolderFault> faults; // for FolderRefused
    // The log as a refusal's copy line takes it: set whatever became of the backup.
    BackupLogBeside beside = BackupLogBeside::None;
};

// The log, as lstat saw it, is the backup's own: a regular file of the backup's owner, with one name
// where its folder is sticky (anybody may add a name there).
bool isBackupsLog(const struct stat &log, uid_t backupOwner, bool stickyFolder);

// Copies a SQLite backup into the new private file `target` as CopyBackupSource does, together with
// its write-ahead log ("-wal" beside it: the backup is a copy of a database in use), and folds that
// log into the copy, so that the copy alone holds the last writes and can be opened immutable. The
// log is read as the backup's own only where isBackupsLog says so; anything else there refuses the
// backup (NotOwn, the copy removed), since whoever could put it there would choose what is restored.
// The chosen file and its log are only read, never opened by SQLite. File and log together are at
// most `maxSize` bytes. Stop acts during both copies and the folding. The folding opens the copy with
// SQLite, which makes a -shm beside it and reads whatever lies there: the copy's folder is asked the
// folder rule again right before, and the copy opened by the path it resolved (refused: Refused,
// `log` FolderRefused). The log, found the backup's own, is held to the backup's rule as well
// (Untrusted, the faults in `untrusted`). `judged` (when given) gets the backup as it was judged;
// `log` (when given) says what became of the log.
BackupSourceCheck CopySqliteBackup(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, TrustFaults *untrusted, JudgedSource *judged = nullptr,
                                   SqliteBackupLog *log = nullptr);

} // namespace core
