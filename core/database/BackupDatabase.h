#pragma once

#include "core/database/BackupFiles.h"
#include "core/settings/ConnectionString.h"
#include "platform/IniFile.h"

#include <QString>
#include <functional>

namespace core {

class JobRunner;

struct BackupRequest {
    DbConnectionInfo database; // the database the program works on
    // A PostgreSQL server runs on this computer (PgServerIsLocal on the program's connection).
    std::function<bool()> serverIsLocal;
    QString title;             // the backup command's caption: the progress window's title
};

enum class BackupOutcome {
    Done,     // today's backup file holds the database
    Failed,   // nothing replaced today's file; the reason is in err.log
    NotLocal, // a PostgreSQL server on another computer (Msg233)
    SameFile, // the database is today's backup file itself: nothing to copy
};

struct BackupReport {
    BackupOutcome outcome = BackupOutcome::Failed;
    QString file;       // today's backup file
    QString error;      // why it failed
    QString finishedAt; // the time stored as [System] DataBackDate after a success
    bool dateStored = true; // false when DataBackDate could not be written
};

// Backs up the database into "BackUp/" of the program folder (made when missing): a compacted
// SQLite copy "yyyyMMdd.db", or a pg_dump archive "Sql_yyyyMMdd.dat" when the PostgreSQL server
// runs on this computer. The copy is written on `runner`'s thread to a temporary file beside it and
// renamed over today's file only when complete. The progress window shows the steps (OpRunning set
// meanwhile). Only a success stores [System] DataBackDate (and BaseSet.DataBackDate); a failure
// writes the reason into err.log (section "BackupDataBase") and says [Resource] BackupDBProcess3.
// `done` gets the report on the user-interface thread once the progress window is finished: at once
// when there is nothing to copy, else when the copy has ended. attIni must outlive it.
void BackupDatabase(JobRunner &runner, platform::IniFile &attIni, const BackupRequest &request,
                    std::function<void(const BackupReport &)> done);

// "[Message] Msg246" followed by the last backup time: the navigation page's label.
QString LastBackupText(const QString &backupTime);

} // namespace core
