#include "core/database/LeftoverFiles.h"

#include "core/database/BackupFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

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

bool runEnded(const QString &pid, const QString &start)
{
    const std::optional<qulonglong> running = processStart(pid.toLongLong());
    return !running || QString::number(*running) != start;
}

bool ownedByThisUser(const QString &path, bool folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::geteuid())
        return false;
    return folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
}

} // namespace

QString RunMarkOf(qint64 pid)
{
    const std::optional<qulonglong> start = processStart(pid);
    return start ? QStringLiteral("%1-%2").arg(pid).arg(*start) : QString();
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
        QStringLiteral("^\\..+\\.(\\d+)-(\\d+)\\.[0-9a-f]{12}\\.part(-wal|-shm|-journal)?$"));
    static const QRegularExpression folder(QStringLiteral("^palvenora-restore-(\\d+)-(\\d+)-[A-Za-z0-9]{6}$"));
    for (const QString &path : folders) {
        const QDir dir(path);
        for (const QString &name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString entry = dir.filePath(name);
            if (const QRegularExpressionMatch m = copy.match(name);
                m.hasMatch() && runEnded(m.captured(1), m.captured(2)) && ownedByThisUser(entry, false))
                QFile::remove(entry);
            else if (const QRegularExpressionMatch f = folder.match(name);
                     f.hasMatch() && runEnded(f.captured(1), f.captured(2)) && ownedByThisUser(entry, true))
                QDir(entry).removeRecursively();
        }
    }
}

} // namespace core
