#include "core/startup/SingleInstance.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Whether the open file `fd` is still the one named `path`: an ending holder removes its file.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
        && held.st_ino == named.st_ino;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(const QString &folder)
{
    QString base = folder.isEmpty() ? platform::AppPath() : folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    m_path = base + QLatin1String(LockName) + QStringLiteral(".lock");
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    if (m_fd < 0)
        return;
    // Removed while still locked, so that no copy starting meanwhile locks the file that goes.
    const QByteArray path = QFile::encodeName(m_path);
    if (stillNamed(m_fd, path))
        ::unlink(path.constData());
    ::close(m_fd);
}

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    const QByteArray path = QFile::encodeName(m_path);
    // A few rounds: a file found may be removed by a holder that ends just then.
    for (int round = 0; round < 8; ++round) {
        // Owner-only from its making: a file others may open, others may lock.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return Result::CannotLock;
        // An flock goes with the process that holds it: a killed copy's file is free to lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return held ? Result::AlreadyRunning : Result::CannotLock;
        }
        if (stillNamed(fd, path)) {
            // A file left by an older copy may be open to others.
            ::fchmod(fd, 0600);
            m_fd = fd;
            return Result::Acquired;
        }
        ::close(fd);
    }
    return Result::AlreadyRunning;
}

} // namespace core
