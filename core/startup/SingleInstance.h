#pragma once

#include <QString>

namespace core {

// The single-instance guard: a lock file in the program folder, locked for the life of the
// process. The lock goes with the process, so a lock file left by a copy that died is taken over.
class SingleInstanceGuard {
public:
    enum class Result {
        Acquired,       // this is the only copy
        AlreadyRunning, // another live copy holds the lock
        CannotLock,     // the program folder does not let the lock file be made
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

private:
    QString m_path;
    int m_fd = -1; // the locked file while held
};

} // namespace core
