#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>

struct stat;

namespace core {

// Which users may change what a folder holds. SQLite reads every file beside a database as part of
// it (its journal, its -wal and -shm), and a copy in a folder is only as safe as that folder: a user
// who may add, rename or replace names in it, or in any folder above it, can put a file of their own
// in place. So the program uses a database, and writes its copies, only where no one but this user
// or root can do that.

// "name (uid)", or the number alone for a user the system does not know.
QString userLabel(uid_t uid);

// The user this thread's file access is checked as: the effective user, unless the thread chose
// another file-system user.
uid_t fileAccessUser();

// The folder belongs to this thread's file-access user or to root.
bool ownedByUserOrRoot(const struct stat &folder);

// No one but the folder's owner may write in it: no write for others, and write for the group only
// where the group has no member but the owner (no other user has it as primary group, and it lists
// no supplementary member but the owner). Under umask 002 with a private group of one's own, the
// folders one makes are 775 and pass.
bool onlyItsOwnerMayWrite(const struct stat &folder);

struct FolderRuleResult {
    enum class Fault {
        None,
        OthersMayWrite, // `folder` may be written by another user (its group or everybody)
        AnotherOwner,   // `folder` (or a link on the way, then named) belongs to another user
        Unreadable,     // `folder` could not be looked at (its path in `folder`, the cause in `error`)
    };
    Fault fault = Fault::None;
    QString folder; // the first folder on the way that fails
    QString mode;   // its mode in octal, "1777"
    QString owner;  // its owner, userLabel
    QString error;  // the system's words, for Unreadable
    // The path with every link resolved (realpath): what every later open is given, so that a link
    // changed afterwards changes nothing. Set also when the rule fails. A tail that does not exist
    // yet is kept as written.
    QString resolved;
    bool passes() const { return fault == Fault::None; }
    // What the operator is told (folder, mode, owner), as ConnectFailure's cause texts take it.
    QStringList said() const { return {folder, mode, owner}; }
    // The failure in err.log's words (English).
    QString technical() const;
};

// The rule for a file that is read or written as part of a database: its path is resolved, then the
// folder that holds it and every folder above it, up to "/", must belong to this user or to root
// and be writable by no one else (onlyItsOwnerMayWrite). A folder above the file's own may pass by
// its sticky bit instead (/tmp): others may add names there but not take this user's; the file's own
// folder may not, since a name that is not there yet (a journal) is anybody's to add. A link met on
// the way counts as well: the folder that holds it is checked like the file's, and the link itself
// must be this user's or root's, since whoever may change it chooses where the path leads. Folders
// that do not exist yet are not looked at.
FolderRuleResult checkFileFolders(const QString &file);

// The same rule for a folder the program writes files into (the backup folder): the folder itself
// is the files' own folder.
FolderRuleResult checkWriteFolder(const QString &folder);

} // namespace core
