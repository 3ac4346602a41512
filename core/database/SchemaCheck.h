#pragma once

#include <QString>

namespace core {

// The shipped script of the oldest base schema the program still takes: "sql/oldest_sqlite.sql"
// or "sql/oldest.sql".
QString oldestSchemaScriptPath(bool sqlite);

} // namespace core
