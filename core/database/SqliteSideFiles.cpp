#include "core/database/SqliteSideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {

const QLatin1String kWal("-wal");
const QLatin1String kShm("-shm");

// SQLite names the files beside the file a link leads to.
QString realPath(const QString &database)
{
    const QString real = QFileInfo(database).canonicalFilePath();
    return real.isEmpty() ? database : real;
}

std::optional<struct stat> statOf(const QString &path, bool followLink)
{
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if ((followLink ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0)
        return std::nullopt;
    return info;
}

bool isRegularFile(const QString &path)
{
    const auto info = statOf(path, false);
    return info && S_ISREG(info->st_mode);
}

// Whether the kernel's lock table holds a lock on one of these files. SQLite keeps one on the
// database and its -shm for as long as a connection has them open. The files are told by inode
// number alone (the table's device numbers need not be those stat gives, as on btrfs): a lock on
// another file of the same number keeps the files, never the other way round. A table that cannot
// be read counts as a lock.
bool anyLockOn(const std::vector<ino_t> &inodes)
{
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray &line : table.readAll().split('\n')) {
        for (const QByteArray &field : line.simplified().split(' ')) {
            const QList<QByteArray> parts = field.split(':'); // major:minor:inode
            bool ok = false;
            const qulonglong inode = parts.size() == 3 ? parts[2].toULongLong(&ok) : 0;
            if (ok && std::find(inodes.begin(), inodes.end(), ino_t(inode)) != inodes.end())
                return true;
        }
    }
    return false;
}

} // namespace

QStringList unwritableSqliteSideFiles(const QString &database)
{
    const QString base = realPath(database);
    QStringList unwritable;
    for (const QString &file : {base + kWal, base + kShm}) {
        if (!statOf(file, true))
            continue;
        // With the ids files are opened with (as SQLite will open it), not the real ones.
        const QByteArray name = QFile::encodeName(file);
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0
            && (errno == EACCES || errno == EROFS || errno == EPERM))
            unwritable << file;
    }
    return unwritable;
}

SqliteSideFiles::SqliteSideFiles(const QString &database) : m_database(realPath(database))
{
    m_walMissing = !statOf(m_database + kWal, false);
    m_shmMissing = !statOf(m_database + kShm, false);
}

void SqliteSideFiles::removeMade() const
{
    const QString wal = m_database + kWal;
    const QString shm = m_database + kShm;
    const bool walMade = m_walMissing && isRegularFile(wal);
    const bool shmMade = m_shmMissing && isRegularFile(shm);
    if (!walMade && !shmMade)
        return;
    std::vector<ino_t> watched;
    for (const QString &path : {m_database, shm})
        if (const auto info = statOf(path, true))
            watched.push_back(info->st_ino);
    if (anyLockOn(watched))
        return;
    if (const auto info = statOf(wal, false); walMade && info && S_ISREG(info->st_mode) && info->st_size == 0)
        ::unlink(QFile::encodeName(wal).constData());
    if (shmMade)
        ::unlink(QFile::encodeName(shm).constData());
}

} // namespace core
