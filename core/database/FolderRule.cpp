#include "core/database/FolderRule.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <cerrno>
#include <climits>
#include <cstring>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {

constexpr int kMaxLinks = 40; // as the kernel follows at most 40 links in one path

// The passwd database is walked with getpwent, whose position is one for the whole process.
QMutex &passwdWalk()
{
    static QMutex mutex;
    return mutex;
}

std::optional<QByteArray> userNameOf(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QByteArray(found->pw_name);
    return std::nullopt;
}

// Whether the group `gid` has the user `owner` as its one member: no other user has it as primary
// group, and its list of supplementary members names no one else. A group without members at all
// (the group of setgid programs) does not pass.
bool groupOfOwnerAlone(gid_t gid, uid_t owner)
{
    const std::optional<QByteArray> ownerName = userNameOf(owner);
    if (!ownerName)
        return false;
    bool ownerIsMember = false;
    {
        struct group entry {};
        struct group *found = nullptr;
        std::vector<char> buffer(65536);
        if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            return false;
        for (char **member = found->gr_mem; member && *member; ++member) {
            if (*ownerName != *member)
                return false;
            ownerIsMember = true;
        }
    }
    const QMutexLocker lock(&passwdWalk());
    ::setpwent();
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    bool alone = true;
    while (::getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        if (found->pw_gid != gid)
            continue;
        if (found->pw_uid != owner) {
            alone = false;
            break;
        }
        ownerIsMember = true;
    }
    ::endpwent();
    return alone && ownerIsMember;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// A path resolved as the kernel resolves it, one name at a time, noting the folder of each link
// met on the way. What does not exist yet is kept as written.
struct Resolution {
    QString path;
    QStringList linkFolders; // the folders that hold the links followed
    QStringList links;       // the links themselves
    QString error;           // a loop of links, or a name that cannot be read
};

Resolution resolve(const QString &given)
{
    Resolution r;
    QStringList todo = QFileInfo(given).absoluteFilePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString done = QStringLiteral("/");
    bool missing = false;
    int followed = 0;
    while (!todo.isEmpty()) {
        const QString name = todo.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            done = parentOf(done);
            continue;
        }
        const QString next = joined(done, name);
        struct stat info {};
        if (missing || ::lstat(QFile::encodeName(next).constData(), &info) != 0) {
            if (!missing && errno != ENOENT) {
                r.error = QString::fromLocal8Bit(std::strerror(errno));
                r.path = next;
                return r;
            }
            missing = true;
            done = next;
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            done = next;
            continue;
        }
        if (++followed > kMaxLinks) {
            r.error = QString::fromLocal8Bit(std::strerror(ELOOP));
            r.path = next;
            return r;
        }
        r.linkFolders << done;
        r.links << next;
        QByteArray raw(PATH_MAX + 1, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(next).constData(), raw.data(), raw.size());
        if (length < 0 || length > PATH_MAX) {
            r.error = QString::fromLocal8Bit(std::strerror(length < 0 ? errno : ENAMETOOLONG));
            r.path = next;
            return r;
        }
        const QString linked = QFile::decodeName(raw.left(length));
        if (linked.startsWith(QLatin1Char('/')))
            done = QStringLiteral("/");
        todo = linked.split(QLatin1Char('/'), Qt::SkipEmptyParts) + todo;
    }
    r.path = done;
    return r;
}

QString octalMode(mode_t mode)
{
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

FolderRuleResult failing(FolderRuleResult::Fault fault, const QString &folder, const struct stat &info)
{
    FolderRuleResult r;
    r.fault = fault;
    r.folder = folder;
    r.mode = octalMode(info.st_mode);
    r.owner = userLabel(info.st_uid);
    return r;
}

// The folder `folder` and every one above it; `own`: the first is the files' own folder, which may
// not pass by its sticky bit.
FolderRuleResult checkUpwards(QString folder, bool own)
{
    for (;;) {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) == 0) {
            if (!ownedByUserOrRoot(info))
                return failing(FolderRuleResult::Fault::AnotherOwner, folder, info);
            const bool sticky = (info.st_mode & S_ISVTX) != 0;
            if (!onlyItsOwnerMayWrite(folder, -1, info) && (own || !sticky))
                return failing(FolderRuleResult::Fault::OthersMayWrite, folder, info);
        } else if (errno != ENOENT) {
            FolderRuleResult r;
            r.fault = FolderRuleResult::Fault::Unreadable;
            r.folder = folder;
            r.error = QString::fromLocal8Bit(std::strerror(errno));
            return r;
        }
        // A folder not made yet is checked once it is made.
        if (folder == QLatin1String("/"))
            return {};
        folder = parentOf(folder);
        own = false;
    }
}

FolderRuleResult checkResolved(const QString &given, bool givenIsFolder)
{
    const Resolution resolution = resolve(given);
    FolderRuleResult result;
    if (!resolution.error.isEmpty()) {
        result.fault = FolderRuleResult::Fault::Unreadable;
        result.folder = resolution.path;
        result.error = resolution.error;
    } else {
        const QString own = givenIsFolder ? resolution.path : parentOf(resolution.path);
        result = checkUpwards(own, true);
        for (qsizetype i = 0; result.passes() && i < resolution.links.size(); ++i) {
            struct stat link {};
            if (::lstat(QFile::encodeName(resolution.links[i]).constData(), &link) == 0 && !ownedByUserOrRoot(link))
                result = failing(FolderRuleResult::Fault::AnotherOwner, resolution.links[i], link);
            else
                result = checkUpwards(resolution.linkFolders[i], resolution.linkFolders[i] == own);
        }
    }
    result.resolved = resolution.error.isEmpty() ? resolution.path : QFileInfo(given).absoluteFilePath();
    if (!result.passes()) {
        FolderFault fault;
        fault.kind = FolderFault::Kind(int(result.fault) - 1);
        fault.path = result.folder;
        fault.mode = result.mode;
        fault.owner = result.owner;
        fault.error = result.error;
        result.faults << fault;
    }
    return result;
}

} // namespace

QString userLabel(uid_t uid)
{
    if (const std::optional<QByteArray> name = userNameOf(uid))
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(*name)).arg(uid);
    return QString::number(uid);
}

uid_t fileAccessUser()
{
    // The kernel checks file access as the file-system user id, which follows the effective one
    // unless the thread set its own. An invalid id changes nothing and returns the current one.
    return uid_t(::setfsuid(uid_t(-1)));
}

bool ownedByUserOrRoot(const struct stat &folder)
{
    return folder.st_uid == fileAccessUser() || folder.st_uid == 0;
}

OtherWriter otherWriterOf(const QString &path, int fd, const struct stat &info)
{
    (void)path;
    (void)fd;
    OtherWriter writer;
    writer.any = (info.st_mode & S_IWOTH) || ((info.st_mode & S_IWGRP) && !groupOfOwnerAlone(info.st_gid, info.st_uid));
    return writer;
}

bool onlyItsOwnerMayWrite(const QString &path, int fd, const struct stat &info)
{
    return !otherWriterOf(path, fd, info).any;
}

AccountLookup systemAccounts()
{
    return {};
}

AccountsForTests::AccountsForTests(AccountLookup accounts)
{
    (void)accounts;
}

AccountsForTests::~AccountsForTests() = default;

QStringList encodeFolderFaults(const QList<FolderFault> &faults)
{
    QStringList said;
    for (const FolderFault &f : faults)
        said << QString::number(int(f.kind)) << f.path << (f.isLink ? QStringLiteral("link") : QString()) << f.mode
             << f.owner << (f.ownersOwn ? QStringLiteral("own") : QString()) << f.writer << f.error;
    return said;
}

QList<FolderFault> decodeFolderFaults(const QStringList &said)
{
    QList<FolderFault> faults;
    for (qsizetype i = 0; i + 8 <= said.size(); i += 8) {
        FolderFault f;
        f.kind = FolderFault::Kind(said[i].toInt());
        f.path = said[i + 1];
        f.isLink = !said[i + 2].isEmpty();
        f.mode = said[i + 3];
        f.owner = said[i + 4];
        f.ownersOwn = !said[i + 5].isEmpty();
        f.writer = said[i + 6];
        f.error = said[i + 7];
        faults << f;
    }
    return faults;
}

QStringList FolderRuleResult::said() const
{
    return encodeFolderFaults(faults);
}

QString FolderRuleResult::technical() const
{
    switch (fault) {
    case Fault::None: return {};
    case Fault::OthersMayWrite:
        return QStringLiteral("other users may write in the folder %1 (mode %2, owner %3)").arg(folder, mode, owner);
    case Fault::AnotherOwner:
        return QStringLiteral("the folder %1 (mode %2, owner %3) belongs to another user").arg(folder, mode, owner);
    case Fault::Unreadable: return QStringLiteral("%1: %2").arg(folder, error);
    }
    return {};
}

FolderRuleResult checkFileFolders(const QString &file)
{
    return checkResolved(file, false);
}

FolderRuleResult checkWriteFolder(const QString &folder)
{
    return checkResolved(folder, true);
}

} // namespace core
