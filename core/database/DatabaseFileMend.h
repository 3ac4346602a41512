#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <optional>

namespace core {

// The line that puts fresh copies in place of a database file and of its -wal, where one is left,
// and removes its -shm (SQLite makes it anew). Run with the program closed, by the user who runs the
// program, it leaves no process that held any of the old files (another user's, or one that opened
// them while others could write them) able to change what the program reads: a copy over the file,
// or chmod alone, would leave such a process writing. nullopt where the path holds a control
// character (renameFirstText).
std::optional<QString> databaseReplaceLine(const QString &database);

// The database file others could write before the open narrowed it: what was written and what is
// held open stay, so it is copied anew or restored.
QString databaseFileText(const FileFault &fault);

} // namespace core
