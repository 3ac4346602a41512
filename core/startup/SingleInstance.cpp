#include "core/startup/SingleInstance.h"

#include "platform/AppPaths.h"

namespace core {

SingleInstanceGuard::SingleInstanceGuard(const QString &folder)
{
    QString base = folder.isEmpty() ? platform::AppPath() : folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    m_path = base + QLatin1String(LockName) + QStringLiteral(".lock");
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_lock && m_lock->isLocked())
        return Result::Acquired;
    m_lock = std::make_unique<QLockFile>(m_path);
    // A live holder never goes stale; a dead one is detected by its process id.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Result::Acquired;
    return m_lock->error() == QLockFile::LockFailedError ? Result::AlreadyRunning : Result::CannotLock;
}

} // namespace core
