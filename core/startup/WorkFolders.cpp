#include "core/startup/WorkFolders.h"

#include "core/database/LeftoverFiles.h"

#include "platform/AppPaths.h"
#include "platform/MadeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace core {

QStringList workFolderNames()
{
    return {QStringLiteral("Log"), QLatin1String(DatabaseFolderName), QStringLiteral("Text")};
}

WorkFoldersResult CreateWorkFolders(const QStringList &names)
{
    for (const QString &name : names) {
        const QString path = platform::appFile(name);
        if (QFileInfo(path).isDir())
            continue;
        // The database's folder is where a killed restore leaves its copies: made so that the
        // sweep may remove them.
        const bool made = name == QLatin1String(DatabaseFolderName) ? MakeOwnFolder(path) : platform::makeFolders(path);
        if (!made || !QFileInfo(path).isDir())
            return {false, path};
    }
    return {};
}

bool SwapUpdater()
{
    const QString waiting = platform::appFile(QLatin1String(UpdaterNewFileName));
    if (!QFileInfo(waiting).isFile())
        return true;
    const QString updater = platform::appFile(QLatin1String(UpdaterFileName));
    // rename(2) replaces the old file in one step.
    return std::rename(QFile::encodeName(waiting).constData(), QFile::encodeName(updater).constData()) == 0;
}

} // namespace core
