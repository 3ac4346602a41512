/*
 * Names the daily backup files and provides the file steps for write-then-rename: a hidden
 * temporary name beside the target, a flush to disk, and an atomic rename over the target. It also
 * compares two paths for naming the same file.
 */
#include "core/database/BackupFiles.h"

#include "core/database/LeftoverFiles.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace core {

QString backupFolder()
{
    return platform::appFile(QStringLiteral("BackUp")) + QLatin1Char('/');
}

QString backupFileFor(BackupKind kind, const QDate &day)
{
    const QString date = day.toString(QStringLiteral("yyyyMMdd"));
    // A SQLite backup gets "<folder>yyyyMMdd.db" and a PostgreSQL backup gets
    // "<folder>Sql_yyyyMMdd.dat".
    return backupFolder() + (kind == BackupKind::Sqlite ? date + QStringLiteral(".db") : QStringLiteral("Sql_") + date + QStringLiteral(".dat"));
}

QString temporarySibling(const QString &target)
{
    const QFileInfo info(target);
    // Id128 gives 32 hex digits without braces, and only the first 12 are used. The leading "."
    // hides the file.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + RunMark()
        + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".part");
}

bool syncFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // fsync works on a read-only handle, so flushing the contents needs no write access.
    if (::fsync(file.handle()) != 0) {
        *error = QStringLiteral("cannot flush %1 to the disk").arg(path);
        return false;
    }
    return true;
}

bool replaceFile(const QString &from, const QString &to, QString *error)
{
    // rename(2) replaces the target atomically: readers see the old file or the new one.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath is empty for a missing file, so two missing paths would compare equal.
    // Without both files, the absolute paths are compared instead.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

} // namespace core
