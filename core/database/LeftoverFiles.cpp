#include "core/database/LeftoverFiles.h"

#include "core/database/BackupFiles.h"
#include "core/database/FolderRule.h"
#include "core/logs/ErrLog.h"

#include "platform/MadeFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Linux 5.8; older headers lack them.
#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif
#ifndef STATX_ATTR_MOUNT_ROOT
#define STATX_ATTR_MOUNT_ROOT 0x00002000
#endif

namespace core {

namespace {

std::function<void(const QString &)> &removalProbe()
{
    static std::function<void(const QString &)> probe;
    return probe;
}

// This computer in a run's mark: a short hash of its host name, since a host name may hold the
// '-' and '.' that separate the parts of a name.
const QString &hostMark()
{
    static const QString mark = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return mark;
}

// A process's start time, while a process of that id runs.
std::optional<qulonglong> processStart(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    // The command name in parentheses may hold spaces and parentheses of its own.
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    constexpr int kStartAfterName = 22 - 3; // fields 1 and 2 come before the name's end
    bool ok = false;
    const qulonglong start = fields.value(kStartAfterName).toULongLong(&ok);
    return ok ? std::optional(start) : std::nullopt;
}

// Only a run of this computer can be known to have ended: another computer's processes are not
// in this /proc.
bool runEnded(const QRegularExpressionMatch &mark)
{
    if (mark.captured(1) != hostMark())
        return false;
    const std::optional<qulonglong> running = processStart(mark.captured(2).toLongLong());
    return !running || QString::number(*running) != mark.captured(3);
}

class Handle {
public:
    explicit Handle(int fd) : m_fd(fd) {}
    ~Handle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    int fd() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

QList<QByteArray> namesIn(int folder)
{
    QList<QByteArray> names;
    const int listing = ::dup(folder);
    if (listing < 0)
        return names;
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// A folder opened where it is, never through a link, and only if this user owns it: its handle,
// or -1.
int openOwnFolder(int parent, const QByteArray &name, struct stat &info)
{
    const int fd = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// Where an opened folder lies among the mounts, as far as the kernel tells: whether it is the root
// of a mount, else the id of its mount. A bind mount of a folder of the same file system keeps
// st_dev, so the device alone does not tell a mount.
struct MountPlace {
    std::optional<bool> root;
    std::optional<quint64> id;
};

MountPlace mountPlace(int folder)
{
    MountPlace place;
    struct statx info {};
    if (::statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) == 0) {
        if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
            place.root = (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
        if (info.stx_mask & STATX_MNT_ID)
            place.id = info.stx_mnt_id;
    }
    if (!place.root && !place.id) {
        // Kernels before 5.8: the mount id comes with a file handle.
        alignas(file_handle) unsigned char buffer[sizeof(file_handle) + MAX_HANDLE_SZ];
        auto *handle = reinterpret_cast<file_handle *>(buffer);
        handle->handle_bytes = MAX_HANDLE_SZ;
        int id = 0;
        if (::name_to_handle_at(folder, "", handle, &id, AT_EMPTY_PATH) == 0)
            place.id = quint64(id);
    }
    return place;
}

// Whether the folder `inner`, opened inside a folder placed at `outer`, is another mount; also
// when the kernel tells nothing, since then it cannot be known not to be one.
bool anotherMount(int inner, const MountPlace &outer)
{
    const MountPlace place = mountPlace(inner);
    if (place.root)
        return *place.root;
    return !place.id || !outer.id || *place.id != *outer.id;
}

// What a leftover folder's removal left inside it.
struct LeftInside {
    bool mount = false;
    bool deep = false;
};

// Everything inside the folder `folder` (`depth` levels below the leftover folder), reached
// through handles only, so that a name changed meanwhile (a link put in a folder's place) leads
// nowhere outside it. A mount inside is left with all below it, and so are folders deeper than
// LeftoverFolderDepth: a walk holds a handle and a stack frame a level.
void emptyFolder(int folder, const struct stat &top, const MountPlace &mount, int depth, LeftInside &left)
{
    for (const QByteArray &name : namesIn(folder)) {
        struct stat info {};
        if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            ::unlinkat(folder, name.constData(), 0);
            continue;
        }
        if (depth >= LeftoverFolderDepth) {
            left.deep = true;
            continue;
        }
        struct stat opened {};
        const Handle inner(openOwnFolder(folder, name, opened));
        if (!inner.ok() || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
            continue;
        if (opened.st_dev != top.st_dev || anotherMount(inner.fd(), mount)) {
            left.mount = true;
            continue;
        }
        emptyFolder(inner.fd(), top, mount, depth + 1, left);
        ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
    }
}

// What a sweep has to say in err.log, each folder once in a run.
class Notes {
public:
    void add(const QString &folder, const QString &what)
    {
        static QMutex mutex;
        static QSet<QString> said;
        const QMutexLocker lock(&mutex);
        if (!said.contains(folder)) {
            said.insert(folder);
            m_lines << folder + QStringLiteral(": ") + what;
        }
    }
    ~Notes()
    {
        if (!m_lines.isEmpty())
            WriteErrLog(QStringLiteral("Leftovers"), m_lines.join(QStringLiteral("; ")));
    }

private:
    QStringList m_lines;
};

void removeFolder(int parent, const MountPlace &parentMount, const QString &path, const QByteArray &name, Notes &notes)
{
    struct stat opened {};
    const Handle folder(openOwnFolder(parent, name, opened));
    if (!folder.ok())
        return;
    // A folder mounted under a leftover's name is not the leftover.
    if (anotherMount(folder.fd(), parentMount)) {
        notes.add(path, QStringLiteral("a mount under a leftover's name is left"));
        return;
    }
    if (removalProbe())
        removalProbe()(QFile::decodeName(name));
    LeftInside left;
    emptyFolder(folder.fd(), opened, mountPlace(folder.fd()), 0, left);
    if (left.mount || left.deep) {
        QStringList what;
        if (left.mount)
            what << QStringLiteral("a mount inside it is left with all below it");
        if (left.deep)
            what << QStringLiteral("folders more than %1 levels down are left").arg(LeftoverFolderDepth);
        notes.add(path, what.join(QStringLiteral(", ")) + QStringLiteral("; remove it by hand"));
        return;
    }
    // The name is let go only while it still names the folder just emptied.
    struct stat now {};
    if (::fstatat(parent, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == opened.st_dev
        && now.st_ino == opened.st_ino)
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

void removeFile(int parent, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid())
        ::unlinkat(parent, name.constData(), 0);
}

// Whether no other user can rename or replace this user's names in the folder: it belongs to
// this user or to root, and no one else may write in it (FolderRule) or whoever may is held back
// by the sticky bit. Where
// another user can rename one of the operator's folders to a leftover's name, no name says
// whose it is.
bool othersCannotRename(const QString &path, int fd, const struct stat &folder)
{
    return ownedByUserOrRoot(folder)
        && (onlyItsOwnerMayWrite(path, fd, folder) || (folder.st_mode & S_ISVTX) != 0);
}

} // namespace

QString RunMarkOf(qint64 pid)
{
    const std::optional<qulonglong> start = processStart(pid);
    return start ? QStringLiteral("%1-%2-%3").arg(hostMark()).arg(pid).arg(*start) : QString();
}

QString RunMark()
{
    static const QString mark = RunMarkOf(::getpid());
    return mark;
}

QString RunTemporaryFolderTemplate()
{
    return QDir::tempPath() + QStringLiteral("/palvenora-restore-") + RunMark() + QStringLiteral("-XXXXXX");
}

QStringList LeftoverFolders(const DbConnectionInfo &database)
{
    QStringList folders{backupFolder(), QDir::tempPath()};
    if (database.isSqlite())
        folders << QFileInfo(database.sqliteFilePath()).absolutePath();
    return folders;
}

void SweepLeftovers(const QStringList &folders)
{
    static const QRegularExpression copy(
        QStringLiteral("^\\..+\\.([0-9a-f]{8})-(\\d+)-(\\d+)\\.[0-9a-f]{12}\\.part(-wal|-shm|-journal)?$"));
    static const QRegularExpression folder(
        QStringLiteral("^palvenora-restore-([0-9a-f]{8})-(\\d+)-(\\d+)-[A-Za-z0-9]{6}$"));
    Notes notes;
    for (const QString &path : folders) {
        const Handle dir(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat info {};
        if (!dir.ok() || ::fstat(dir.fd(), &info) != 0)
            continue;
        if (!othersCannotRename(path, dir.fd(), info)) {
            notes.add(QDir::cleanPath(path),
                      QStringLiteral("other users may write in this folder or own it: a killed run's copies here are "
                                     "not removed"));
            continue;
        }
        const MountPlace mount = mountPlace(dir.fd());
        for (const QByteArray &name : namesIn(dir.fd())) {
            const QString text = QFile::decodeName(name);
            if (const QRegularExpressionMatch m = copy.match(text); m.hasMatch() && runEnded(m))
                removeFile(dir.fd(), name);
            else if (const QRegularExpressionMatch f = folder.match(text); f.hasMatch() && runEnded(f))
                removeFolder(dir.fd(), mount, QDir::cleanPath(path) + QLatin1Char('/') + text, name, notes);
        }
    }
}

bool MakeOwnFolder(const QString &path)
{
    const QFileInfo folder(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (folder.isDir())
        return true;
    // The folders above it too: none is left writable by group or others, also when the start
    // then refuses the path.
    return platform::makeFolders(folder.filePath());
}

void SetLeftoverRemovalProbe(std::function<void(const QString &name)> probe)
{
    removalProbe() = std::move(probe);
}

} // namespace core
