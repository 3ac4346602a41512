/*
 * Opens the path once and judges that same descriptor with untrustedFile, keeping only the faults
 * about who else may write.
 */
#include "core/database/FileFaultAt.h"

#include <QFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

std::optional<FileFault> fileFaultAt(const QString &path)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<FileFault> fault;
    if (::fstat(fd, &info) == 0)
        fault = untrustedFile(path, fd, info, false);
    ::close(fd);
    if (fault && fault->kind != FileFault::Kind::OthersMayWrite && fault->kind != FileFault::Kind::AnotherOwner)
        return std::nullopt;
    return fault;
}

} // namespace core
