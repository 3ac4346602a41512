#include "core/database/FileFaultAt.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

std::optional<FileFault> fileFaultAt(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    FileFault unreadable;
    unreadable.kind = FileFault::Kind::Unreadable;
    unreadable.path = path;
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        unreadable.error = QString::fromLocal8Bit(std::strerror(errno));
        return unreadable;
    }
    struct stat info {};
    std::optional<FileFault> fault;
    if (::fstat(fd, &info) != 0) {
        unreadable.error = QString::fromLocal8Bit(std::strerror(errno));
        fault = unreadable;
    } else {
        fault = untrustedFile(path, fd, info, false);
    }
    ::close(fd);
    return fault;
}

} // namespace core
