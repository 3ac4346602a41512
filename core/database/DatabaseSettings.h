#pragma once

#include "core/database/ServerDatabase.h"
#include "core/settings/ConnectionString.h"
#include "platform/IniFile.h"

#include <QString>
#include <functional>

namespace core {

// What the database page shows and the operator edits.
struct DbPageFields {
    bool sqlite = true;
    QString file;     // the SQLite database file
    QString host;     // the PostgreSQL server
    int port = 5432;
    QString user;
    QString password;
    QString database; // the database's name on the server
};

// The fields of a connection string (a string that cannot be read gives the empty SQLite page).
DbPageFields DbPageFieldsFrom(const QString &connectionString);

// The connection string of the page: empty when a field it needs is empty (the SQLite file; the
// server's user or database name). An empty server means this computer ("localhost"). A SQLite
// file inside the program folder is given relative to it (programFolderRelative), as the setup
// wizard stores it; any other file as it is.
QString ConnectionStringOfPage(const DbPageFields &fields);

enum class DbApplyOutcome {
    Nothing,   // nothing to do, or the server database was not there to use: the settings stay
    NotOpened, // the new database cannot be opened: said with its cause (cannotConnectText), the old string stays
    NotSaved,  // the new database opens, but the settings file cannot be written: said, nothing changes
    Changed,   // the new string is stored: the program must end (the operator starts it again)
};

struct DbApplyEnvironment {
    // Checks or creates the server database (OpenServerDatabase with its prompts).
    std::function<ServerDbResult(const DbConnectionInfo &)> openServerDatabase;
};

// The prompts of OpenServerDatabase through the operator's message boxes.
ServerDbPrompts OperatorServerDbPrompts();

// Applies the database page: when the page's connection differs from MainState.DBConnStr, or no
// database is connected, the new database is opened first (a new SQLite file is made from the
// creation script; a server database is checked or created), and only when it opens is the
// string stored scrambled as [System] DBConnection and in MainState.DBConnStr, the change
// written to the operation log and [Resource] LinkDB said. A refusal is written to err.log too; a
// SQLite file the open found open to others is said first, in a box of its own and in err.log
// (databaseFilesOpenNotice). An unchanged string with a working connection does nothing.
DbApplyOutcome ApplyDatabaseSettings(platform::IniFile &attIni, const DbPageFields &fields, const DbApplyEnvironment &env);

} // namespace core
