#pragma once

#include <QString>

namespace core {

struct FileStepResult {
    bool ok = false;
    QString error; // technical reason, for err.log
};

// Writes a compacted copy of the SQLite database `source` into the new file `target` (VACUUM INTO,
// on a connection of its own, so the program's connection and its datasets stay as they are).
// `target` must not exist yet or be an empty file.
FileStepResult VacuumInto(const QString &source, const QString &target);

// Whether a file is an intact SQLite database of this program: it opens, PRAGMA integrity_check
// says "ok", it holds every table of the oldest schema the upgrade accepts, and no trigger or view
// that no version of this program makes (a trigger would run inside the program's own writes). The file may be changed by opening it (a pending
// journal is rolled back), so check a copy of a file that is not the program's own.
FileStepResult CheckSqliteDatabaseFile(const QString &file);

} // namespace core
