#pragma once

#include "core/database/BackupDatabase.h"
#include "core/database/RestoreDatabase.h"
#include "core/settings/ConnectionString.h"
#include "platform/IniFile.h"

#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <string>

namespace core {
class JobRunner;
}

namespace testsupport {

// The last progress a job reported: what a run that never ends was doing. The job reports on its
// worker thread; the values are taken over as queued calls on the thread that made this object
// (the test's, while it pumps events), so they are read and written on that thread alone, and
// none arrives once this object is gone.
class LastProgress {
public:
    explicit LastProgress(core::JobRunner &runner);
    std::string said(const core::JobRunner &runner) const;

private:
    QString m_text;
    QString m_line;
    int m_percent = -1;
    QObject m_here; // the connections' context, on the test's thread; gone first, and they with it
};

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

// Runs `statement` on `backup` through the connection `connection`, which keeps its writes in the
// "-wal" beside it (no checkpoint) and stays open until the test closes it.
void writeIntoItsLog(const QString &backup, const QString &connection, const QString &statement);

} // namespace testsupport
