#pragma once

#include "core/settings/ConnectionString.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace core {

// This run's mark in the names of what a restore or backup writes: this computer (eight hex digits
// of a hash of its host name, so that a folder shared by several computers never loses another
// computer's running copy), the process id and the process's start time (clock ticks after boot,
// field 22 of /proc/<pid>/stat), so that a later process given the same id is never taken for this
// one. "<host>-<pid>-<start>".
QString RunMark();

// The mark of the process `pid` while it runs; empty once it has ended.
QString RunMarkOf(qint64 pid);

// The template of a temporary folder of this run in the system's temporary folder, for
// QTemporaryDir: "palvenora-restore-<mark>-XXXXXX".
QString RunTemporaryFolderTemplate();

// The folders a restore or backup of `database` writes its copies into: the SQLite database's
// folder, the backup folder and the system's temporary folder.
QStringList LeftoverFolders(const DbConnectionInfo &database);

// Removes from `folders` what a restore or backup left when its run was ended (kill -9, a crash):
// files ".<name>.<mark>.<hex>.part" (with SQLite's "-wal", "-shm" and "-journal" beside them) and
// folders "palvenora-restore-<mark>-XXXXXX", owned by this user, whose run on this computer has
// ended. Nothing else: never a running program's copies, another computer's, another user's, or
// other names. Only in a folder where no other user can rename this user's names (one of this
// user's or root's that others may not write, or sticky): elsewhere nothing is removed, and err.log
// says so once per folder in a run. A folder is removed through handles opened without following
// links, never by its path; a mount inside it (a bind mount too) and folders more than
// LeftoverFolderDepth levels down are left with all below them, and err.log names the leftover
// folder once.
void SweepLeftovers(const QStringList &folders);

// How many levels of folders below a leftover folder the sweep walks: the program's own are flat.
inline constexpr int LeftoverFolderDepth = 64;

// Makes the folder `path` (and any missing folder above it) where a restore or backup writes its
// copies: without group or other write whatever the umask, so that the sweep may remove a killed
// run's copies there. An existing folder keeps its mode. False when it cannot be made.
bool MakeOwnFolder(const QString &path);

// Called with a leftover folder's name once its handle is open and checked, before anything in it
// is removed: tests change the folder's name there. None in the program.
void SetLeftoverRemovalProbe(std::function<void(const QString &name)> probe);

} // namespace core
