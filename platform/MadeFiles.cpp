#include "platform/MadeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isFolder(const QByteArray &path)
{
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The process's umask, read without setting it: umask() can only be read by setting another value
// for a moment, during which a file another thread makes would get that value's mode. Where
// /proc cannot be read, the narrowest (owner-only) is taken.
mode_t currentUmask()
{
    FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return 077;
    mode_t mask = 077;
    char *line = nullptr;
    size_t size = 0;
    while (::getline(&line, &size, status) > 0) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = mode_t(value) & 0777;
            break;
        }
    }
    std::free(line);
    std::fclose(status);
    return mask;
}

} // namespace

bool makeFolders(const QString &path)
{
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each level from the top; one made meanwhile by another is left as it is.
    qsizetype slash = 0;
    while (slash >= 0) {
        slash = full.indexOf(QLatin1Char('/'), slash + 1);
        const QByteArray level = QFile::encodeName(slash < 0 ? full : full.left(slash));
        if (level.isEmpty() || isFolder(level))
            continue;
        if (::mkdir(level.constData(), MadeFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    return isFolder(QFile::encodeName(full));
}

bool saveFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QByteArray target = QFile::encodeName(path);
    mode_t mode = 0644 & ~currentUmask();
    if (struct stat old{}; ::stat(target.constData(), &old) == 0)
        mode &= old.st_mode;
    const QFileInfo info(path);
    QByteArray temporary = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()) + ".XXXXXX";
    // mkostemp makes the file owner-only: nobody else can open it before its mode is set.
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(QStringLiteral("cannot create a file beside %1: %2").arg(path, systemError()));
    const bool written = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    QString writeError = written ? QString() : systemError();
    if (::close(fd) != 0 && written)
        writeError = systemError();
    if (!writeError.isEmpty()) {
        ::unlink(temporary.constData());
        return fail(QStringLiteral("cannot write %1: %2").arg(path, writeError));
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const QString renameError = systemError();
        ::unlink(temporary.constData());
        return fail(QStringLiteral("cannot replace %1: %2").arg(path, renameError));
    }
    return true;
}

} // namespace platform
