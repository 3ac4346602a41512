/*
 * Resolves the shipped oldest-schema script, choosing the SQLite or general file, through the
 * application's file lookup.
 */
#include "core/database/SchemaCheck.h"

#include "platform/AppPaths.h"

namespace core {

QString oldestSchemaScriptPath(bool sqlite)
{
    return platform::appFile(sqlite ? QStringLiteral("sql/oldest_sqlite.sql") : QStringLiteral("sql/oldest.sql"));
}

} // namespace core
