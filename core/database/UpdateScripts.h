#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

namespace core {

struct ScriptOutcome {
    QString file;  // full path as found
    bool ok = false;
    QString error; // why it failed
};

// Runs the upgrade scripts dropped into the folder "UpSql" (by default the program folder's):
// "UpSql/*.sql" hold SQL that both databases understand, "UpSql/sqlite/*.sql" and
// "UpSql/postgresql/*.sql" SQL for one of them. The scripts of both places run in the order of their
// file names. Each script runs in one transaction: a good one is then deleted, so it runs once; a
// failing one is rolled back, kept as "<name>.failed" (so it does not run again until someone looks
// at it) and reported through scriptFailed. A script that cannot be read stays where it is.
std::vector<ScriptOutcome> RunUpdateScripts(QSqlDatabase &db, const QString &folder = {},
                                            const std::function<void(const ScriptOutcome &)> &scriptFailed = {});

// The dialect subfolder of "UpSql" for a connection: "sqlite" or "postgresql".
QString updateScriptDialectFolder(const QSqlDatabase &db);

} // namespace core
