#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <optional>

namespace core {

// The settings file chooses the database and holds the initial password, and every write makes it
// owner-only again: whether another user could write it is seen only where the start first reads
// it. JudgeSettingsFile looks at it once per start (a second call for the same file is a no-op
// until the finding is taken) and notes a finding in err.log at once, so a start refused later
// still leaves it there; TakeSettingsFileFinding hands it to the start's box.
void JudgeSettingsFile(const QString &path);
std::optional<FileFault> TakeSettingsFileFinding();

} // namespace core
