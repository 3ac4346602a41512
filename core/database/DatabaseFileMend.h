#pragma once

#include "core/database/TrustedScript.h"

#include <QList>
#include <QString>
#include <optional>

namespace core {

// The line that puts fresh copies in place of a database file and of its -wal, where one is left,
// and removes its -shm (SQLite makes it anew). Run with the program closed, by the user who runs the
// program, it leaves no process that held any of the old files (another user's, or one that opened
// them while others could write them) able to change what the program reads: a copy over the file,
// or chmod alone, would leave such a process writing. Where the database file does not exist, the
// line removes the -wal and -shm instead, which a new file would take in. nullopt where the path
// holds a control character (renameFirstText).
std::optional<QString> databaseReplaceLine(const QString &database);

// The database file as an open found it, open to other users, and whether the open then made it
// owner-only: it cannot where the file is not the user's (root's, opened by another user).
struct DatabaseFileOpenToOthers {
    FileFault fault;
    bool narrowed = false;
};

// The database file others could write before the open: what was written and what is held open
// stay, so it is copied anew (databaseReplaceLine) or restored.
QString databaseFileText(const DatabaseFileOpenToOthers &found);

// What the start, the database page and the setup wizard say of the files an open found open to
// others: databaseFileText of each, a line each; each is written to err.log too, with its mend.
// Empty for none.
QString databaseFilesOpenNotice(const QList<DatabaseFileOpenToOthers> &found);

} // namespace core
