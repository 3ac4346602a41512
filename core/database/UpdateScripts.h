#pragma once

#include "core/database/TrustedScript.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace core {

struct ScriptOutcome {
    QString file; // full path as found
    bool ok = false;
    QString error; // why it failed
};

// Runs the upgrade scripts dropped into the folder "UpSql" (by default the program folder's):
// "UpSql/*.sql" hold SQL that both databases understand, "UpSql/sqlite/*.sql" and
// "UpSql/postgresql/*.sql" SQL for one of them. The scripts of both places run in the order of their
// file names. Each script runs in one transaction: a good one is then deleted, so it runs once; a
// failing one is rolled back, kept as "<name>.failed" (so it does not run again until someone looks
// at it) and reported through scriptFailed.
// Anyone who may change a script chooses what runs against the database, the operators' passwords
// included: "UpSql", its dialect folder and every script in them must pass the folder rule and
// TrustedScript's test (and be readable) first. Where one fails, no script runs and none is
// removed or renamed, and `refused` (when given) says which.
std::vector<ScriptOutcome> RunUpdateScripts(QSqlDatabase &db, const QString &folder = {},
                                            const std::function<void(const ScriptOutcome &)> &scriptFailed = {},
                                            TrustFaults *refused = nullptr);

// The operator's words for update scripts refused: that none ran, then the faults with their mends.
QString updateScriptsRefusedText(const TrustFaults &refused);

// The dialect subfolder of "UpSql" for a connection: "sqlite" or "postgresql".
QString updateScriptDialectFolder(const QSqlDatabase &db);

} // namespace core
