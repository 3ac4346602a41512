#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/types.h>

struct stat;

namespace core {

// Which users may change what a folder holds. SQLite reads every file beside a database as part of
// it (its journal, its -wal and -shm), and a copy in a folder is only as safe as that folder: a user
// who may add, rename or replace names in it, or in any folder above it, can put a file of their own
// in place. So the program uses a database, and writes its copies, only where no one but this user
// or root can do that. The same holds for the scripts it runs against the database.

// "name (uid)", or the number alone for a user the system does not know.
QString userLabel(uid_t uid);

// A file's permission bits in octal, "1777".
QString octalMode(mode_t mode);

// The user this thread's file access is checked as: the effective user, unless the thread chose
// another file-system user.
uid_t fileAccessUser();

// The folder belongs to this thread's file-access user or to root.
bool ownedByUserOrRoot(const struct stat &folder);

// The passwd and group look-ups the rule makes, so that tests can give it groups the machine does
// not have. The system's are used unless a test puts others in place (AccountsForTests).
struct PasswdEntry {
    QByteArray name;
    uid_t uid = 0;
    gid_t gid = 0;
};
struct GroupEntry {
    QByteArray name;
    QList<QByteArray> members; // the supplementary members, by name
};
struct AccountLookup {
    std::function<std::optional<QByteArray>(uid_t)> userName;
    std::function<std::optional<GroupEntry>(gid_t)> group;
    // Every entry of the passwd database; nullopt where the walk ended on an error part-way.
    std::function<std::optional<QList<PasswdEntry>>()> everyUser;
};
AccountLookup systemAccounts();

// While it lives, the rule asks `accounts` instead of the system (tests only; one at a time).
class AccountsForTests {
public:
    explicit AccountsForTests(AccountLookup accounts);
    ~AccountsForTests();
    AccountsForTests(const AccountsForTests &) = delete;
    AccountsForTests &operator=(const AccountsForTests &) = delete;
};

// Who besides its owner may write a file or folder: by its mode bits or, where it has an extended
// POSIX access list, by the list's entries (an entry of the group class only with the rights it
// shares with the mask). Write for the owning group, or for a named group, passes where that group
// has no member but the owner (no other user has it as primary group, and it lists no supplementary
// member but the owner): under umask 002 with a private group of one's own, the folders one makes
// are 775 and pass. A named-user entry for the owner or root gives no one else anything.
struct OtherWriter {
    bool any = false;  // someone besides the owner may write
    QString entry;     // the access-list entry that lets them: "u:NAME" or "g:NAME"; empty where the
                       // mode bits do (the group's or everybody's write)
    QString error;     // the access list could not be read: the system's words (counts as `any`)
};
// `fd`: the file or folder opened, or -1 to read its list by `path`. `info`: its stat.
OtherWriter otherWriterOf(const QString &path, int fd, const struct stat &info);

// No one but the owner may write it (otherWriterOf finds no one).
bool onlyItsOwnerMayWrite(const QString &path, int fd, const struct stat &info);

// One folder, or link, on the way to a file that fails the rule.
struct FolderFault {
    enum class Kind {
        OthersMayWrite, // another user may write in `path` (its group, everybody or an access-list entry)
        AnotherOwner,   // `path` belongs to another user
        Unreadable,     // `path` could not be looked at, or its access list read (the cause in `error`)
    };
    Kind kind = Kind::OthersMayWrite;
    QString path;
    bool isLink = false;   // `path` is a link followed on the way, not a folder
    QString mode;          // its mode in octal, "1777"
    QString owner;         // its owner, userLabel
    bool ownersOwn = false; // it belongs to this thread's file-access user (the mend is theirs to run)
    QString writer;        // OtherWriter::entry: the access-list entry that lets another user write
    QString error;         // the system's words, for Unreadable
    bool operator==(const FolderFault &) const = default;
};

struct FolderRuleResult {
    enum class Fault {
        None,
        OthersMayWrite, // `folder` may be written by another user (its group, everybody or a list entry)
        AnotherOwner,   // `folder` (or a link on the way, then named) belongs to another user
        Unreadable,     // `folder` could not be looked at (its path in `folder`, the cause in `error`)
    };
    // The first folder that fails, from the file's own folder upwards, then the links' folders.
    Fault fault = Fault::None;
    QString folder;
    QString mode;   // its mode in octal, "1777"
    QString owner;  // its owner, userLabel
    QString error;  // the system's words, for Unreadable
    // Every folder and link that fails, in path order from "/" down, then those of the links.
    QList<FolderFault> faults;
    // The path as the kernel resolves it, every link followed and each "." and ".." taken where it
    // stands: what every later open is given, so that a link changed afterwards changes nothing. Set
    // also when the rule fails. A tail that does not exist yet is kept as written.
    QString resolved;
    bool passes() const { return fault == Fault::None; }
    // `faults` as ConnectFailure's cause texts take them (decodeFolderFaults reads them back).
    QStringList said() const;
    // The failure in err.log's words (English).
    QString technical() const;
};

QStringList encodeFolderFaults(const QList<FolderFault> &faults);
QList<FolderFault> decodeFolderFaults(const QStringList &said);

// The rule for a file that is read or written as part of a database: its path is resolved, then the
// folder that holds it and every folder above it, up to "/", must belong to this user or to root
// and be writable by no one else (onlyItsOwnerMayWrite). A folder above the file's own may pass by
// its sticky bit instead (/tmp): others may add names there but not take this user's; the file's own
// folder may not, since a name that is not there yet (a journal) is anybody's to add. A link met on
// the way counts as well: the folder that holds it is checked like the file's, and the link itself
// must be this user's or root's, since whoever may change it chooses where the path leads. Folders
// that do not exist yet are not looked at.
FolderRuleResult checkFileFolders(const QString &file);

// The same rule for a folder the program writes files into, or reads scripts from (the backup
// folder, UpSql/, sql/): the folder itself is the files' own folder.
FolderRuleResult checkWriteFolder(const QString &folder);

// The rule for a file that is only read and never opened by SQLite (a backup to restore): as
// checkFileFolders, but the file's own folder may pass by its sticky bit as well, where it belongs
// to this user or root, since no one else can replace or remove the user's or root's file there.
// The folder is resolved, the file's own name is not: `resolved` ends in it as given, for an open
// that follows no link there.
FolderRuleResult checkReadFileFolders(const QString &file);

} // namespace core
