#pragma once

#include "core/database/TrustedScript.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <sys/types.h>

struct stat;

namespace core {

class JobContext;

enum class BackupSourceCheck {
    Taken,      // a regular file within the size limit (and, for a copy, copied whole)
    NotRegular, // a link, a pipe, a device, a folder, or missing
    TooLarge,   // over the size limit
    Untrusted,  // another user could have put or changed it: the file or a folder above it fails the
                // rule (the faults in CopyBackupSource's `untrusted`)
    Unreadable, // it could not be read or the copy not written (the reason in `error`)
    NoRoom,     // the copy did not fit on its volume (or in the user's quota there)
    Stopped,    // the operator stopped the copy
    Refused,    // the caller's own test of the opened file (CopyBackupSource's `accept`) refused it
};

// The chosen file as the rule judged it, from the fstat of the descriptor it was judged through: a
// refusal says its size and last change, so that a file put or renamed there is seen for what it
// is. Not `opened` where it could not be opened without following a link.
struct JudgedSource {
    bool opened = false;
    qint64 size = 0;
    QDateTime changed;
    uid_t owner = 0;
};

// The "-wal" beside a SQLite backup as a refusal's copy line takes it, looked at by its name (never
// followed) whatever became of the backup.
enum class BackupLogBeside {
    None,       // none there (and never for a PostgreSQL archive)
    Backups,    // a regular file of the backup's owner (with one name, in a sticky folder): copied with it
    NotBackups, // a link, not a regular file, another user's, or a second name in a sticky folder: left out
};

// The folder that holds `path` (its own name not followed) is sticky: others may add names there,
// so a second name of a file there may be anybody's.
bool inStickyFolder(const QString &path);

// Copies the backup a restore takes into the new file `target` (owner-only), reporting the share
// copied to `context` and taking its Stop between blocks. A copy that does not end Taken is removed.
// Whoever could put or change the file chooses what is restored, so it is taken only where its
// folder and every folder above pass the folder rule for a file only read (checkReadFileFolders), and
// only when it is a regular file, not reached through a link at its name, of at most maxSize bytes,
// this user's or root's, that no one else may write (untrustedFile). Its number of names is judged
// only in a sticky folder, where anybody may add one: elsewhere a second name is the owner's own (a
// backup kept by a hard-link rotation), and who may write the file is told by its owner, mode and
// list. It is opened once, by the path the rule resolved, and judged and read through that
// descriptor; where its folders fail, the file is judged as well (when it can be opened without
// following a link), so that `untrusted` names every fault at once. Untrusted: the faults in
// `untrusted`, err.log's words in `error`. `judged` (when given) gets the file as it was judged.
// `accept`, when given, is asked about the opened file before anything of it is read; a file it
// refuses ends Refused.
BackupSourceCheck CopyBackupSource(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, TrustFaults *untrusted, JudgedSource *judged = nullptr,
                                   const std::function<bool(const struct stat &)> &accept = {});

} // namespace core
