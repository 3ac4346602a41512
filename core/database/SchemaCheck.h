#pragma once

#include "core/database/SchemaFingerprint.h"
#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

namespace core {

// The shipped script of the oldest base schema the program still takes: "sql/oldest_sqlite.sql"
// or "sql/oldest.sql".
QString oldestSchemaScriptPath(bool sqlite);

// What the program does to a database of a schema it takes before it works on it: the upgrade
// (UpgradeDatabase), then every index of the creation script that the database lacks. A
// statement that fails is left out; the comparison afterwards shows what is missing.
void bringSchemaUpToDate(QSqlDatabase &db);

// The schemas the program takes, each as a database made from its own scripts and brought up to
// date: the creation script's and the oldest base schema's. Made in scratch databases of the kind
// of `database` (SQLite in memory, PostgreSQL on its server, dropped again).
struct ReferenceSchemas {
    std::vector<SchemaFingerprint> fingerprints;
    QString error; // why they could not be made
    bool ok() const { return error.isEmpty() && !fingerprints.empty(); }
};
ReferenceSchemas makeReferenceSchemas(const DbConnectionInfo &database);

// The outcome of comparing a database with the schemas the program takes.
struct SchemaComparison {
    bool matches = false;
    // When it matches none: the first difference from the schema it comes closest to.
    std::optional<SchemaDifference> difference;
    QString error; // the catalog could not be read
};
SchemaComparison compareWithReferences(const QSqlDatabase &db, const ReferenceSchemas &references);

} // namespace core
