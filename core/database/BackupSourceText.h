#pragma once

#include "core/database/TrustedScript.h"

#include <QString>

namespace core {

// The operator's words for a backup a restore refuses because another user could have put or
// changed it (BackupSourceCheck::Untrusted): a line for each folder and file at fault, then the
// mend, a copy into a folder of the user's own (with the "-wal" beside `chosen`, where there is one).
QString untrustedBackupLines(const TrustFaults &faults, const QString &chosen);

} // namespace core
