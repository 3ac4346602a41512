#include "core/database/BackupSource.h"

#include "core/jobs/JobContext.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr qint64 kBlock = qint64{1} << 20;

BackupSourceCheck judge(const struct stat &info, qint64 maxSize)
{
    if (!S_ISREG(info.st_mode))
        return BackupSourceCheck::NotRegular;
    return qint64(info.st_size) > maxSize ? BackupSourceCheck::TooLarge : BackupSourceCheck::Taken;
}

// Opens without following a link and without waiting for a writer (a pipe); -1 with the check's
// outcome otherwise.
int openSource(const QString &path, BackupSourceCheck *outcome, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    const int why = errno;
    *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(why)));
    *outcome = (why == ELOOP || why == ENOENT || why == ENXIO || why == EISDIR) ? BackupSourceCheck::NotRegular
                                                                                : BackupSourceCheck::Unreadable;
    return -1;
}

} // namespace

BackupSourceCheck CheckBackupSource(const QString &path, qint64 maxSize, QString *error)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return BackupSourceCheck::NotRegular;
    }
    return judge(info, maxSize);
}

BackupSourceCheck CopyBackupSource(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error)
{
    BackupSourceCheck outcome = BackupSourceCheck::Taken;
    const int fd = openSource(path, &outcome, error);
    if (fd < 0)
        return outcome;
    QFile source;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return BackupSourceCheck::Unreadable;
    }
    if ((outcome = judge(info, maxSize)) != BackupSourceCheck::Taken) {
        ::close(fd);
        return outcome;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = source.errorString();
        return BackupSourceCheck::Unreadable;
    }

    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("cannot create %1: %2").arg(target, copy.errorString());
        return BackupSourceCheck::Unreadable;
    }
    const qint64 size = qint64(info.st_size);
    qint64 copied = 0;
    QByteArray block;
    const auto giveUp = [&](BackupSourceCheck why) {
        copy.close();
        QFile::remove(target);
        return why;
    };
    while (copied < size) {
        if (context.stopRequested())
            return giveUp(BackupSourceCheck::Stopped);
        block = source.read(std::min(kBlock, size - copied));
        if (block.isEmpty()) {
            *error = QStringLiteral("%1 ended after %2 of %3 bytes: %4")
                         .arg(path)
                         .arg(copied)
                         .arg(size)
                         .arg(source.errorString());
            return giveUp(BackupSourceCheck::Unreadable);
        }
        if (copy.write(block) != block.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(target, copy.errorString());
            return giveUp(BackupSourceCheck::Unreadable);
        }
        copied += block.size();
        context.progressPercent(int(copied * 90 / size));
    }
    if (!copy.flush()) {
        *error = copy.errorString();
        return giveUp(BackupSourceCheck::Unreadable);
    }
    return BackupSourceCheck::Taken;
}

} // namespace core
