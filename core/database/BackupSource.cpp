/*
 * Copies a chosen backup into a new owner-only file, but only after checking who could have put or
 * changed it. The file is opened once, by the path checkReadFileFolders resolved, and its type,
 * size, owner and write rights and the caller's accept are all judged through that descriptor's
 * fstat. Folder faults and file faults are gathered together before a refusal. A file that passes
 * every test is read in blocks, with Stop and progress between them, and a copy that does not
 * finish is removed.
 */
#include "core/database/BackupSource.h"

#include "core/database/FolderRule.h"
#include "core/jobs/JobContext.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Copy block of 1 MiB (1 << 20 = 1,048,576 bytes): a 2.5 MiB file is read as 1 MiB, 1 MiB, then
// 0.5 MiB.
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
    // O_NOFOLLOW makes a link at the last name fail (ELOOP) instead of being followed, and
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    // errno is saved at once, because the QString calls below may overwrite it. A missing name, a
    // link or one of these errnos becomes NotRegular; any other errno, such as denied permission,
    // becomes Unreadable.
    const int why = errno;
    *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(why)));
    *outcome = (why == ELOOP || why == ENOENT || why == ENXIO || why == EISDIR) ? BackupSourceCheck::NotRegular
                                                                                : BackupSourceCheck::Unreadable;
    return -1;
}

// Writes the whole block; 0, or the error of the write that failed.
int writeAll(int fd, const QByteArray &block)
{
    // write may take only part of the block, so the loop carries on from `done`. An interrupted
    // call is retried, and a write of zero bytes is reported as ENOSPC so that the caller treats
    // it as a full volume.
    for (qsizetype done = 0; done < block.size();) {
        const ssize_t n = ::write(fd, block.constData() + done, size_t(block.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

} // namespace

bool inStickyFolder(const QString &path)
{
    // The folder is the text before the last slash: "/a/b.db" gives "/a", "/b.db" gives "/", and
    // "b.db" gives ".". Only the folder is stat'ed, so the file's own name is never followed.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QStringLiteral(".");
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && (info.st_mode & S_ISVTX) != 0;
}

BackupSourceCheck CopyBackupSource(const QString &path, const QString &target, qint64 maxSize, JobContext &context,
                                   QString *error, TrustFaults *untrusted, JudgedSource *judged,
                                   const std::function<bool(const struct stat &)> &accept)
{
    const auto refuse = [&](const TrustFaults &faults) {
        *untrusted = faults;
        *error = faults.technical();
        return BackupSourceCheck::Untrusted;
    };
    const auto note = [judged](const struct stat &info) {
        if (judged)
            *judged = {
                true, qint64(info.st_size),
                QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000),
                info.st_uid};
    };
    const FolderRuleResult folders = checkReadFileFolders(path);
    BackupSourceCheck outcome = BackupSourceCheck::Taken;
    // By the resolved path, which no other user can change once its folders passed. Where they
    // failed the file is judged all the same, so that the refusal names every fault at once.
    const int fd = openSource(folders.resolved, &outcome, error);
    const bool sticky = inStickyFolder(folders.resolved);
    // Here the size limit and accept are not applied, because the refusal is already certain. If
    // the open failed, the faults name the folders alone.
    if (!folders.passes()) {
        TrustFaults faults;
        faults.folders = folders.faults;
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0) {
            note(info);
            if (const std::optional<FileFault> fault = untrustedFile(path, fd, info, sticky))
                faults.files << *fault;
        }
        if (fd >= 0)
            ::close(fd);
        return refuse(faults);
    }
    if (fd < 0)
        return outcome;
    QFile source;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return BackupSourceCheck::Unreadable;
    }
    note(info);
    if ((outcome = judge(info, maxSize)) != BackupSourceCheck::Taken) {
        ::close(fd);
        return outcome;
    }
    if (const std::optional<FileFault> fault = untrustedFile(path, fd, info, sticky)) {
        ::close(fd);
        TrustFaults faults;
        faults.files << *fault;
        return refuse(faults);
    }
    if (accept && !accept(info)) {
        ::close(fd);
        return BackupSourceCheck::Refused;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = source.errorString();
        return BackupSourceCheck::Unreadable;
    }

    // Written by the file's own handle, so that a volume that fills is told from a write that fails.
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           S_IRUSR | S_IWUSR);
    // O_EXCL makes creation fail when anything already exists at `target`. This return comes
    // before giveUp, so such a file is left in place, not removed.
    if (out < 0) {
        *error = QStringLiteral("cannot create %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return BackupSourceCheck::Unreadable;
    }
    // The size comes from fstat, so the copy takes exactly that many bytes. A size of 0 skips the
    // loop and ends Taken with an empty copy, and no progress division is made.
    const qint64 size = qint64(info.st_size);
    qint64 copied = 0;
    QByteArray block;
    bool outOpen = true;
    const auto giveUp = [&](BackupSourceCheck why) {
        if (outOpen)
            ::close(out);
        QFile::remove(target);
        return why;
    };
    const auto notWritten = [&](int why) {
        *error = QStringLiteral("cannot write %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(why)));
        return giveUp(why == ENOSPC || why == EDQUOT ? BackupSourceCheck::NoRoom : BackupSourceCheck::Unreadable);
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
        if (const int why = writeAll(out, block))
            return notWritten(why);
        copied += block.size();
        // Progress only reaches 90 percent, in whole steps: after 1 MiB of 4 MiB, 1*90/4 gives 22.
        context.progressPercent(int(copied * 90 / size));
    }
    // Cleared before close so that a failing close, handled through notWritten and giveUp, does
    // not close `out` a second time.
    outOpen = false;
    if (::close(out) != 0)
        return notWritten(errno);
    return BackupSourceCheck::Taken;
}

} // namespace core
