#pragma once

namespace core {

class TFrmMain;

// The database page (settings page 10, S_DB) and the data tab's backup and restore
// (S_BackupToDB, S_RestoreFromDB), and the silent backup at exit. The database page opens also
// when no database could be connected at start-up (there is no operator then to ask for rights);
// with a database it needs the operator's right.
void InstallDatabaseCommands(TFrmMain &window);
// Only the database page with S_DB (InstallDatabaseCommands does this too).
void InstallDatabasePage(TFrmMain &window);

// Backs up the database as the data tab's command does; silent at exit. Updates the navigation
// page's label after a success.
void S_BackupToDBClick(TFrmMain &window, bool silent);
void S_RestoreFromDBClick(TFrmMain &window);

} // namespace core
