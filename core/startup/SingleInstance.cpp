#include "core/startup/SingleInstance.h"

#include "core/database/FolderRule.h"
#include "core/language/ShellLine.h"
#include "platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace core {

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open file `fd` is still the one named `path` (a link at the name is not followed):
// an ending holder removes its file, and a start replaces one that is not the user's own.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named);
}

// Whether a process holds an flock on the file `info` describes. /proc/locks lists every lock of the
// system by device and inode, also those on a file this user cannot open.
bool lockedBySomeone(const struct stat &info)
{
    FILE *locks = std::fopen("/proc/locks", "re");
    if (!locks)
        return false;
    // "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10953114 0 EOF"; a waiter's line has "->" after the number.
    const QByteArray file = QString::asprintf("%02x:%02x:%llu", ::major(info.st_dev), ::minor(info.st_dev),
                                              static_cast<unsigned long long>(info.st_ino))
                                .toLatin1();
    bool locked = false;
    char *line = nullptr;
    size_t size = 0;
    while (!locked && ::getline(&line, &size, locks) > 0) {
        const QList<QByteArray> fields = QByteArray(line).simplified().split(' ');
        locked = fields.size() >= 6 && fields[1] == "FLOCK" && fields[5] == file;
    }
    std::free(line);
    std::fclose(locks);
    return locked;
}

// Whether this user may make and remove files in `folder` (checked as the file-system user).
bool folderWritable(const QString &folder)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// A lock file that may stay: the user's own, and nobody else may open it to lock it.
bool ownAndPrivate(const struct stat &info)
{
    return info.st_uid == fileAccessUser() && (info.st_mode & 077) == 0;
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

SingleInstanceGuard::Result SingleInstanceGuard::blocked(Blocker blocker, uid_t owner)
{
    // In a folder the user cannot write, no removal lets the lock file be made: the folder is said.
    if (!folderWritable(QFileInfo(m_path).path()))
        return Result::CannotLock;
    m_blocker = blocker;
    m_owner = owner;
    return Result::Blocked;
}

namespace {

// A new lock file made and locked: the result, or nullopt where another copy made one meanwhile
// and the start looks again. `fd` is set to the held file.
std::optional<SingleInstanceGuard::Result> takeNewFile(const QByteArray &path, int &fd)
{
    using Result = SingleInstanceGuard::Result;
    // O_EXCL: of two copies starting at the same moment, one makes it and the other finds it.
    const int made = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        return errno == EEXIST ? std::nullopt : std::optional(Result::CannotLock);
    if (::flock(made, LOCK_EX | LOCK_NB) != 0) {
        // A copy that found the new file locked it first.
        const bool held = errno == EWOULDBLOCK;
        ::close(made);
        return held ? Result::AlreadyRunning : Result::CannotLock;
    }
    if (!stillNamed(made, path)) {
        ::close(made);
        return std::nullopt;
    }
    fd = made;
    return Result::Acquired;
}

} // namespace

SingleInstanceGuard::Result SingleInstanceGuard::acquire()
{
    if (m_fd >= 0)
        return Result::Acquired;
    m_blocker = Blocker::None;
    m_owner = fileAccessUser();
    const QByteArray path = QFile::encodeName(m_path);
    // A few rounds: a file found may be removed by a holder that ends just then, or made by a copy
    // starting at the same moment.
    for (int round = 0; round < 4; ++round) {
        // Only to see what is there and lock it: a link is not followed, a pipe not waited on.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            if (const std::optional<Result> result = takeNewFile(path, m_fd))
                return *result;
            continue;
        }
        if (fd < 0) {
            struct stat named {};
            if (::lstat(path.constData(), &named) != 0) {
                if (errno == ENOENT)
                    continue; // removed meanwhile
                return Result::CannotLock;
            }
            if (S_ISLNK(named.st_mode))
                return blocked(Blocker::Link, named.st_uid);
            // A file this user cannot open may be a live copy's of another user's.
            if (lockedBySomeone(named)) {
                m_owner = named.st_uid;
                return Result::AlreadyRunning;
            }
            return blocked(Blocker::CannotOpen, named.st_uid);
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return blocked(Blocker::NotRegularFile, held.st_uid);
        }
        // An flock goes with the process that holds it: a killed copy's file is free to lock.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool live = errno == EWOULDBLOCK;
            ::close(fd);
            if (!live)
                return blocked(Blocker::CannotLock, held.st_uid);
            m_owner = held.st_uid;
            return Result::AlreadyRunning;
        }
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        if (ownAndPrivate(held)) {
            m_fd = fd;
            return Result::Acquired;
        }
        // Another user's, or one others may open: whoever kept a descriptor of it could lock it once
        // this copy ends. Removed while locked, so that no copy locks it meanwhile, and made anew.
        if (::unlink(path.constData()) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == ENOENT)
                continue;
            return error == EPERM ? blocked(Blocker::CannotRemove, held.st_uid) : Result::CannotLock;
        }
        const std::optional<Result> result = takeNewFile(path, m_fd);
        ::close(fd); // the old file's lock goes once the new file is held
        if (result)
            return *result;
    }
    return Result::AlreadyRunning;
}

QString SingleInstanceGuard::refusalText(Result result) const
{
    const QString folder = QFileInfo(m_path).path() + QLatin1Char('/');
    switch (result) {
    case Result::Acquired: return {};
    case Result::AlreadyRunning:
        if (m_owner == fileAccessUser())
            return QStringLiteral("Already running");
        return QStringLiteral("Already running: a copy of the program run by %1 holds the lock file %2.")
            .arg(userLabel(m_owner), shownPath(m_path));
    case Result::CannotLock:
        return QStringLiteral("Cannot write in the program folder %1.\nThe program needs a folder it may write into.")
            .arg(shownPath(folder));
    case Result::Blocked: break;
    }
    const bool isFolder = m_blocker == Blocker::NotRegularFile && QFileInfo(m_path).isDir();
    QString what;
    switch (m_blocker) {
    case Blocker::None:
    case Blocker::Link: what = QStringLiteral("it is a symbolic link, which the program does not follow"); break;
    case Blocker::NotRegularFile:
        what = isFolder ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
        break;
    case Blocker::CannotOpen: what = QStringLiteral("%1 cannot open it").arg(userLabel(fileAccessUser())); break;
    case Blocker::CannotLock: what = QStringLiteral("it cannot be locked"); break;
    case Blocker::CannotRemove:
        what = QStringLiteral("%1 may not remove it from its folder").arg(userLabel(fileAccessUser()));
        break;
    }
    const QString owner = userLabel(m_owner);
    const QString who = m_owner == 0 ? owner : QStringLiteral("%1 or root").arg(owner);
    const std::optional<QString> line =
        shellLine(isFolder ? QStringLiteral("rmdir -- %1") : QStringLiteral("rm -- %1"), {m_path});
    return QStringLiteral("The lock file %1 stands in the way: %2. It belongs to %3.\n")
               .arg(shownPath(m_path), what, owner)
        + (line ? QStringLiteral("Once no copy of the program runs, %1 can remove it:\n%2").arg(who, *line)
                : QStringLiteral("Its path holds a control character (shown as ?), so no command can be given "
                                 "for it: once no copy of the program runs, %1 can remove it.")
                      .arg(who));
}

} // namespace core
