#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <functional>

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

// Copies the backup a restore takes into the new file `target` (owner-only), reporting the share
// copied to `context` and taking its Stop between blocks. A copy that does not end Taken is removed.
// Whoever could put or change the file chooses what is restored, so it is taken only where its
// folder and every folder above pass the folder rule for a file only read (checkReadFileFolders), and
// only when it is a regular file, not reached through a link at its name, of at most maxSize bytes,
// with one name, this user's or root's, that no one else may write (untrustedFile). It is opened
// once, by the path the rule resolved, and judged and read through that descriptor. Untrusted: the
// faults in `untrusted`, err.log's words in `error`. `accept`, when given, is asked about the opened
// file before anything of it is read; a file it refuses ends Refused.
BackupSourceCheck CopyBackupSource(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, TrustFaults *untrusted,
                                   const std::function<bool(const struct stat &)> &accept = {});

} // namespace core
