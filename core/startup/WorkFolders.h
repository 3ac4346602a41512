#pragma once

#include <QString>
#include <QStringList>

namespace core {

// The working folders the program writes into, below the program folder, in creation order.
QStringList workFolderNames(); // "Log", "DB", "Text"

struct WorkFoldersResult {
    bool ok = true;
    QString failedFolder; // the full path of the folder that could not be made
};

// The working folder of the program's own database file.
inline constexpr const char *DatabaseFolderName = "DB";

// Creates each of the named working folders that does not exist yet, in order; stops at the first
// that cannot be made (a file of that name, no permission).
WorkFoldersResult CreateWorkFolders(const QStringList &names = workFolderNames());

// The updater and the name a downloaded new updater waits under until the next start.
inline constexpr const char *UpdaterFileName = "Update.exe";
inline constexpr const char *UpdaterNewFileName = "Update.exe.tmp";

// When a new updater waits in the program folder, it replaces the old one (also when there is
// no old one). The replacement is one rename, so the old updater is never lost half way.
// False only when a waiting file could not be moved.
bool SwapUpdater();

} // namespace core
