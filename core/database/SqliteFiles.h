#pragma once

#include "core/database/FolderRule.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace core {

struct FileStepResult {
    bool ok = false;
    QString error; // technical reason, for err.log
    // The folders that failed the folder rule, when that is why nothing was done (the operator is
    // told of them in their language: folderFaultLines).
    QList<FolderFault> folderFaults;
};

// Writes a compacted copy of the SQLite database `source` into the new file `target` (VACUUM INTO,
// on a connection of its own, so the program's connection and its datasets stay as they are).
// `target` must not exist yet or be an empty file. The copy holds every person and password hash:
// it is made owner-only and stays so, whatever the database's own mode. Where the folders of
// `source` fail the folder rule nothing is opened (folderFaults says which). `stopRequested`
// interrupts the copy (the result then fails with "interrupted").
FileStepResult VacuumInto(const QString &source, const QString &target,
                          const std::function<bool()> &stopRequested = {});

} // namespace core
