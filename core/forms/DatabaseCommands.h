#pragma once

#include <functional>

namespace core {

class JobRunner;
class TFrmMain;

// The database page (settings page 10, S_DB) and the data tab's backup and restore
// (S_BackupToDB, S_RestoreFromDB), and the silent backup at exit. The database page opens also
// when no database could be connected at start-up (there is no operator then to ask for rights);
// with a database it needs the operator's right.
void InstallDatabaseCommands(TFrmMain &window);
// Only the database page with S_DB (InstallDatabaseCommands does this too).
void InstallDatabasePage(TFrmMain &window);

// Backs up the database on `runner` as the data tab's command does; silent at exit. The ribbon
// rests until it ends; then the navigation page's label is updated after a success and `then` runs.
void S_BackupToDBClick(TFrmMain &window, JobRunner &runner, bool silent, std::function<void()> then = {});
// Restores the database on `runner`; the program ends after a restore.
void S_RestoreFromDBClick(TFrmMain &window, JobRunner &runner);
// After a restore that failed: the data module connects again to the database it had open, a
// SQLite file by the path resolved then (DM->connectionInfo()). A SQLite file that has gone meanwhile is a failed connection, never made
// again; then MainState.DBConnected stays clear.
void ReopenDatabaseAfterRestore();

} // namespace core
