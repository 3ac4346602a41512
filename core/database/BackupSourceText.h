#pragma once

#include "core/database/BackupSource.h"
#include "core/database/TrustedScript.h"

#include <QString>

namespace core {

// The chosen backup as a refusal names it.
struct RefusedBackup {
    QString path;                                // as chosen
    JudgedSource judged;                         // as the rule judged it
    BackupLogBeside log = BackupLogBeside::None; // its -wal (None for a PostgreSQL archive)
    QString logOwner;                            // the -wal's owner (userLabel), where NotBackups
};

// The operator's words for a backup a restore refuses because another user could have put or
// changed it (BackupSourceCheck::Untrusted): a line for each folder and file at fault, the folders
// without a mend of their own, then backupCopyMend.
QString untrustedBackupLines(const TrustFaults &faults, const RefusedBackup &backup);

// The one mend of a backup refused for a fault of the file, its folders or its -wal: a chmod of the
// file, or of a folder, leaves in place whatever another user put there or still holds open, so the
// backup is copied into a folder of the user's own and restored from the copy. Said with the file's
// size and last change as the program saw them (a file put or renamed there is seen for what it
// is) and a line to run that copies it, with its -wal where that is the backup's; a -wal that is not
// is left out, and said so.
QString backupCopyMend(const RefusedBackup &backup);

} // namespace core
