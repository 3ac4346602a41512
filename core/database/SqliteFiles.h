#pragma once

#include "core/database/SchemaFingerprint.h"

#include <QString>
#include <optional>

namespace core {

struct FileStepResult {
    bool ok = false;
    QString error; // technical reason, for err.log
    // A backup refused for its schema: the first object in which it differs from every schema the
    // program takes (what the operator is told).
    std::optional<SchemaDifference> difference;
};

// Writes a compacted copy of the SQLite database `source` into the new file `target` (VACUUM INTO,
// on a connection of its own, so the program's connection and its datasets stay as they are).
// `target` must not exist yet or be an empty file.
FileStepResult VacuumInto(const QString &source, const QString &target);

// Whether a file is an intact SQLite database of this program: it opens, PRAGMA integrity_check
// says "ok", it holds no trigger (one would run inside the program's own writes), and, once brought
// up to date as the next start would (bringSchemaUpToDate), its whole schema is that of a database
// the program makes from its own scripts (makeReferenceSchemas): no table, column, index,
// constraint or view more, less or otherwise. The file is changed by the check (a pending journal
// is rolled back, the upgrade runs), so check a copy of a file that is not the program's own.
FileStepResult CheckSqliteDatabaseFile(const QString &file);

} // namespace core
