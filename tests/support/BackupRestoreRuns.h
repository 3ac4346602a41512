#pragma once

#include "core/database/BackupDatabase.h"
#include "core/database/RestoreDatabase.h"
#include "core/settings/ConnectionString.h"
#include "platform/IniFile.h"

#include <QSqlDatabase>
#include <QStringList>

namespace testsupport {

// The program's backup and restore, each run on a job runner of its own; the test's thread waits
// for the report (a run that has not ended after kHungAfterMs is a hung one: a test failure that
// says the job's last progress).
core::BackupReport backUpWaiting(platform::IniFile &ini, const core::BackupRequest &request);
core::RestoreOutcome restoreWaiting(const core::DbConnectionInfo &database, const core::RestoreEnvironment &env);

// The people's ids in the database, in order.
QStringList userIds(const QSqlDatabase &db);

// Punches written after a restore as a download writes them, by SQL: ten punches of person 1
// stored and marked checked; none may go, and no person either.
void punchesAreKept(const QSqlDatabase &db);

} // namespace testsupport
