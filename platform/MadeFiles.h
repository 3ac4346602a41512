#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace platform {

// What the program makes in its folder is never writable by group or others. The umask alone does
// not see to that: where the folder has a default access list the umask is not applied, and only
// the mode given when a file or folder is made limits what an inherited entry grants.

// rwxr-xr-x
inline constexpr unsigned MadeFolderMode = 0755;
// rw-r--r--
inline constexpr QFileDevice::Permissions MadeFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// Makes the folder `path` and each missing folder above it, each made with MadeFolderMode; folders
// already there keep their mode. True when `path` is a folder in the end.
bool makeFolders(const QString &path);

// Writes `bytes` as the file `path` in one rename, so readers see the old file or the new one.
// The new file is made owner-only and then given rw-r--r-- less the umask, less what the file it
// replaces lacked; it is never writable by group or others. `error` says why not.
bool saveFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);

} // namespace platform
