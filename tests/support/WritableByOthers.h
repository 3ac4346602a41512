#pragma once

#include "support/AccessListEdit.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <sys/stat.h>

namespace testsupport {

// The default access list another user ("nobody") would inherit write through: the umask does not
// apply below it, only the mode a file or folder is made with limits the entry.
inline AclWrite giveNobodyDefaultWrite(const QString &folder)
{
    return setAccessList(folder, "u::rwx,g::r-x,o::r-x,u:65534:rwx", ACL_TYPE_DEFAULT);
}

// Every folder and file below `root`, the root left out.
inline QSet<QString> entriesBelow(const QString &root)
{
    QSet<QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.insert(it.next());
    return entries;
}

// The entries below `root` not in `before` that group or others may write, each with its mode.
// With an access list the group bits are its mask, which limits every named entry.
inline QStringList madeWritableByOthers(const QString &root, const QSet<QString> &before)
{
    QStringList open;
    for (const QString &path : entriesBelow(root)) {
        struct stat info {};
        if (before.contains(path) || ::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISLNK(info.st_mode))
            continue;
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            open << QStringLiteral("%1 %2").arg(path).arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    open.sort();
    return open;
}

} // namespace testsupport
