#pragma once

#include <QString>
#include <functional>

struct stat;

namespace core {

class JobContext;

enum class BackupSourceCheck {
    Taken,      // a regular file within the size limit (and, for a copy, copied whole)
    NotRegular, // a link, a pipe, a device, a folder, or missing
    TooLarge,   // over the size limit
    Unreadable, // it could not be read or the copy not written (the reason in `error`)
    NoRoom,     // the copy did not fit on its volume (or in the user's quota there)
    Stopped,    // the operator stopped the copy
    Refused,    // the caller's own test of the opened file (CopyBackupSource's `accept`) refused it
};

// Whether `path` is a file a restore takes: a regular file, not reached through a link (its last
// part), of at most maxSize bytes. Looks without opening it for reading, so a pipe never blocks.
BackupSourceCheck CheckBackupSource(const QString &path, qint64 maxSize, QString *error);

// The same check on the opened file, then a copy of it into the new file `target` (owner-only),
// reporting the share copied to `context` and taking its Stop between blocks. A copy that does not
// end Taken is removed. `accept`, when given, is asked about the opened file before anything of it
// is read; a file it refuses ends Refused.
BackupSourceCheck CopyBackupSource(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, const std::function<bool(const struct stat &)> &accept = {});

} // namespace core
