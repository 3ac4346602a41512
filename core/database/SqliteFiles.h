#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace core {

struct FileStepResult {
    bool ok = false;
    QString error; // technical reason, for err.log
};

// Writes a compacted copy of the SQLite database `source` into the new file `target` (VACUUM INTO,
// on a connection of its own, so the program's connection and its datasets stay as they are).
// `target` must not exist yet or be an empty file. The copy holds every person and password hash:
// it is made owner-only and ends with the database's own mode. `stopRequested` interrupts the copy
// (the result then fails with "interrupted").
FileStepResult VacuumInto(const QString &source, const QString &target,
                          const std::function<bool()> &stopRequested = {});

} // namespace core
