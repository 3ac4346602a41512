#include "core/database/FolderRule.h"

#include "core/database/AccessList.h"
#include "core/database/Accounts.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr int kMaxLinks = 40; // as the kernel follows at most 40 links in one path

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

// The path as given, put after the current folder where it is relative. Nothing is cleaned: "up/.."
// is "up"'s parent only where "up" is no link, which only the resolution can tell.
QString absoluteAsGiven(const QString &given)
{
    if (given.startsWith(QLatin1Char('/')))
        return given;
    return QDir::currentPath() + QLatin1Char('/') + given;
}

// "." and ".." are taken in order where they stand, after the links before them, as the kernel does.
Resolution resolve(const QString &absolute)
{
    Resolution r;
    QStringList todo = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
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

FolderFault described(FolderFault::Kind kind, const QString &path, const struct stat &info)
{
    FolderFault f;
    f.kind = kind;
    f.path = path;
    f.mode = octalMode(info.st_mode);
    f.owner = userLabel(info.st_uid);
    f.ownersOwn = info.st_uid == fileAccessUser();
    return f;
}

FolderFault unreadable(const QString &path, const QString &error)
{
    FolderFault f;
    f.kind = FolderFault::Kind::Unreadable;
    f.path = path;
    f.error = error;
    return f;
}

// The folders of one check, with the account look-ups it shares.
class FolderCheck {
public:
    // `folder` and every folder above it that fails, from `folder` upwards; `own`: the first is the
    // files' own folder, which may not pass by its sticky bit.
    QList<FolderFault> upwards(QString folder, bool own)
    {
        QList<FolderFault> faults;
        for (;;) {
            if (std::optional<FolderFault> fault = faultOf(folder, own))
                faults << *fault;
            if (folder == QLatin1String("/"))
                return faults;
            folder = parentOf(folder);
            own = false;
        }
    }

private:
    std::optional<FolderFault> faultOf(const QString &folder, bool own)
    {
        struct stat info {};
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
            // A folder not made yet is checked once it is made.
            if (errno == ENOENT)
                return std::nullopt;
            return unreadable(folder, QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (!ownedByUserOrRoot(info))
            return described(FolderFault::Kind::AnotherOwner, folder, info);
        // Others may add names here, but not take this user's.
        if (!own && (info.st_mode & S_ISVTX))
            return std::nullopt;
        const OtherWriter writer = otherWriterOf(folder, -1, info, m_accounts);
        if (!writer.error.isEmpty()) {
            FolderFault fault = described(FolderFault::Kind::Unreadable, folder, info);
            fault.error = writer.error;
            return fault;
        }
        if (!writer.any)
            return std::nullopt;
        FolderFault fault = described(FolderFault::Kind::OthersMayWrite, folder, info);
        fault.writer = writer.entry;
        return fault;
    }

    AccountsOfOneCheck m_accounts;
};

FolderRuleResult::Fault resultFault(FolderFault::Kind kind)
{
    switch (kind) {
    case FolderFault::Kind::OthersMayWrite: return FolderRuleResult::Fault::OthersMayWrite;
    case FolderFault::Kind::AnotherOwner: return FolderRuleResult::Fault::AnotherOwner;
    case FolderFault::Kind::Unreadable: return FolderRuleResult::Fault::Unreadable;
    }
    return FolderRuleResult::Fault::Unreadable;
}

// err.log names one folder: the first found from the file's own folder upwards, then the links'.
void nameFirst(FolderRuleResult &result, const FolderFault &first)
{
    result.fault = resultFault(first.kind);
    result.folder = first.path;
    result.mode = first.mode;
    result.owner = first.owner;
    result.error = first.error;
}

// `ownMayBeSticky`: the files' own folder may pass by its sticky bit too (a file only read, which
// no one else can replace there).
FolderRuleResult checkResolved(const QString &given, bool givenIsFolder, bool ownMayBeSticky = false)
{
    const QString absolute = absoluteAsGiven(given);
    const Resolution resolution = resolve(absolute);
    FolderRuleResult result;
    if (!resolution.error.isEmpty()) {
        result.faults << unreadable(resolution.path, resolution.error);
        nameFirst(result, result.faults.first());
        result.resolved = absolute;
        return result;
    }
    result.resolved = resolution.path;
    FolderCheck check;
    const QString own = givenIsFolder ? resolution.path : parentOf(resolution.path);
    QList<FolderFault> found = check.upwards(own, !ownMayBeSticky); // in the order err.log takes the first
    result.faults = found;
    std::reverse(result.faults.begin(), result.faults.end());
    QSet<QString> listed;
    for (const FolderFault &f : std::as_const(result.faults))
        listed.insert(f.path);
    const auto list = [&](const FolderFault &f) {
        if (!listed.contains(f.path)) {
            listed.insert(f.path);
            result.faults << f;
        }
    };
    for (qsizetype i = 0; i < resolution.links.size(); ++i) {
        // Whoever may change a link chooses where the path leads.
        std::optional<FolderFault> linkFault;
        struct stat link {};
        if (::lstat(QFile::encodeName(resolution.links[i]).constData(), &link) == 0 && !ownedByUserOrRoot(link)) {
            linkFault = described(FolderFault::Kind::AnotherOwner, resolution.links[i], link);
            linkFault->isLink = true;
            found << *linkFault;
        }
        const QList<FolderFault> folders =
            check.upwards(resolution.linkFolders[i], !ownMayBeSticky && resolution.linkFolders[i] == own);
        found << folders;
        for (auto f = folders.crbegin(); f != folders.crend(); ++f)
            list(*f);
        if (linkFault)
            list(*linkFault);
    }
    if (!found.isEmpty())
        nameFirst(result, found.first());
    return result;
}

} // namespace

QString octalMode(mode_t mode)
{
    return QStringLiteral("%1").arg(mode & 07777, 4, 8, QLatin1Char('0'));
}

QString userLabel(uid_t uid)
{
    if (const std::optional<QByteArray> name = accountsInUse().userName(uid))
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
    AccountsOfOneCheck accounts;
    return otherWriterOf(path, fd, info, accounts);
}

bool onlyItsOwnerMayWrite(const QString &path, int fd, const struct stat &info)
{
    return !otherWriterOf(path, fd, info).any;
}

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
    const auto more = [this] {
        return faults.size() > 1 ? QStringLiteral("; %1 more failing").arg(faults.size() - 1) : QString();
    };
    switch (fault) {
    case Fault::None: return {};
    case Fault::OthersMayWrite: {
        // Where an access-list entry lets them, the mode alone would read as a private group's folder.
        QString entry;
        for (const FolderFault &f : faults)
            if (f.path == folder && f.kind == FolderFault::Kind::OthersMayWrite && !f.writer.isEmpty())
                entry = QStringLiteral(", entry ") + f.writer;
        return QStringLiteral("other users may write in the folder %1 (mode %2, owner %3%4)")
                   .arg(folder, mode, owner, entry)
            + more();
    }
    case Fault::AnotherOwner:
        return QStringLiteral("the folder %1 (mode %2, owner %3) belongs to another user").arg(folder, mode, owner)
            + more();
    case Fault::Unreadable: return QStringLiteral("%1: %2").arg(folder, error) + more();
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

FolderRuleResult checkReadFileFolders(const QString &file)
{
    const QString absolute = absoluteAsGiven(file);
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    FolderRuleResult result = checkResolved(slash <= 0 ? QStringLiteral("/") : absolute.left(slash), true, true);
    result.resolved = joined(result.resolved, absolute.mid(slash + 1));
    return result;
}

} // namespace core
