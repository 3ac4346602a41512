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

} // namespace core
