#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace core {

// The single-instance guard: a lock file in the program folder, held for the life of the
// process. A lock left behind by a copy that died is taken over (the holder's process is gone).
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

    Result acquire();
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace core
