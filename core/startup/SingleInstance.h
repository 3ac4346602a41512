#pragma once

#include <QString>
#include <sys/types.h>

namespace core {

// The single-instance guard: a lock file in the program folder, locked for the life of the
// process. The lock goes with the process, so a lock file left by a copy that died is taken over.
// The file is the user's own and owner-only: one left by another user, or open to others, is
// replaced, since whoever could open it could lock it, also through a descriptor kept from before.
// A link at the name is never followed, and a live copy's file, whoever's, is left as it is.
class SingleInstanceGuard {
public:
    enum class Result {
        Acquired,       // this is the only copy
        AlreadyRunning, // another live copy holds the lock (holderUid() says whose)
        CannotLock,     // the program folder does not let the lock file be made
        Blocked,        // a file at the lock's name stands in the way (blocker() says what)
    };

    // What stands at the lock's name where the lock cannot be taken.
    enum class Blocker {
        None,
        Link,           // a symbolic link (never followed)
        NotRegularFile, // a folder, a pipe, a device ...
        CannotOpen,     // a file this user cannot open
        CannotLock,     // a file that cannot be locked
        CannotRemove,   // another user's file this user cannot remove (a sticky folder)
    };

    // The lock's name is the one every copy of the program agrees on.
    static constexpr const char *LockName = "Att_2010-04-28";

    // The lock file below the program folder (AppPath) or the given folder.
    explicit SingleInstanceGuard(const QString &folder = QString());
    // A held lock's file is removed.
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    Result acquire();
    QString lockFilePath() const { return m_path; }
    // After AlreadyRunning: the owner of the held file. After Blocked: what is in the way, and its owner.
    uid_t holderUid() const { return m_owner; }
    Blocker blocker() const { return m_blocker; }

    // What the start says for `result` (not Acquired), in plain English: no language is loaded yet.
    QString refusalText(Result result) const;

private:
    Result blocked(Blocker blocker, uid_t owner);

    QString m_path;
    int m_fd = -1; // the locked file while held
    Blocker m_blocker = Blocker::None;
    uid_t m_owner = 0;
};

} // namespace core
