#pragma once

#include "core/database/SqliteJournalCheck.h"
#include "core/database/TrustedScript.h"

#include <QSqlError>
#include <QString>
#include <QStringList>

namespace core {

// Why the program's database could not be opened, as far as the operator can act on it. Decided
// from the driver's result codes (SQLite) or the server's refusal (PostgreSQL), never shown as the
// driver's words alone.
enum class ConnectFailure {
    None,
    Other,                 // none of the below: the driver's words say what
    FileMissing,           // the SQLite file is not there
    FolderMissing,         // the folder that holds the SQLite file is not there
    NotAFile,              // the SQLite path names a folder, a device or the like
    EmptyFile,             // the SQLite file is empty
    Damaged,               // the SQLite file is not a database, or a damaged one
    ReadOnly,              // SQLite may not write the file or its folder
    NoAccess,              // SQLite may not open the file at all
    Busy,                  // another program holds the SQLite file locked
    NotOurs,               // the database opens but holds none of this program's tables
    ForeignJournal,        // the rollback journal beside the SQLite file is another user's
    UnusableJournal,       // the rollback journal beside the SQLite file is the user's own, but not one
                           // this program makes (a link, a pipe, a second name, unreadable, ...)
    FolderOpenToOthers,    // another user may write a folder on the SQLite file's way (FolderRule)
    FolderOfAnotherUser,   // a folder (or link) on the SQLite file's way belongs to another user
    PasswordRefused,       // the server refused the password
    ServerUnreachable,     // nothing answers at the server's address and port
    ServerDatabaseMissing, // the server has no database of that name
    ScriptsOpenToOthers,   // another user may change sql/ or its creation script: no database is made
    ScriptUnreadable,      // the creation script is missing or cannot be read: no database is made
    CannotMakeDatabase,    // a new SQLite database's folders fail the folder rule, and sql/ or its
                           // creation script fails too (newDatabaseFaultsSaid): nothing is made
    FileOfAnotherUser,     // the SQLite file, its -wal or its -shm belongs to another user: nothing is
                           // opened (anotherUsersFilesSaid)
};

// The cause behind a failed SQLite open or statement, from its (extended) result code.
ConnectFailure sqliteConnectFailure(const QSqlError &error);

// The cause behind a failed PostgreSQL connection. QPSQL gives no SQLSTATE for a refused
// connection, so libpq's and the server's messages are read (in the server's English).
ConnectFailure postgresConnectFailure(const QSqlError &error);

// The refusal for faults of sql/ and the creation script: ScriptUnreadable where the script is only
// missing or unreadable, else ScriptsOpenToOthers. Its cause paths are faults.encoded().
ConnectFailure creationScriptFailure(const TrustFaults &faults);

// The cause paths of CannotMakeDatabase: the database's folders that fail (FolderRuleResult::faults),
// then the faults of sql/ and its creation script.
QStringList newDatabaseFaultsSaid(const QList<FolderFault> &databaseFolders, const TrustFaults &scripts);

// The cause paths of FileOfAnotherUser: the database file, then each file of another user's by its
// path, its owner and whether this user may read it ("1" or "0").
QStringList anotherUsersFilesSaid(const QString &database, const QList<SqliteFileOfAnotherUser> &files);

// Whether the operator would be misled by "configure the database again": the database is there,
// or on a server out of reach, and may hold data (a new, empty one in its place would hide it).
bool keepsTheDatabase(ConnectFailure failure);

// The cause as one sentence in the operator's language ([Resource] "LinkDBCause..."); `paths`
// names the missing folder for FolderMissing, for ReadOnly the one or two files beside the
// database that cannot be written (none: the database file or its folder), for ForeignJournal
// the journal and its owner, for UnusableJournal the journal and what is wrong with it (one of the
// JournalFault words of SqliteJournalCheck), for the folder causes the folder, its mode and its
// owner (FolderRuleResult::said), for the script causes TrustFaults::encoded, for
// CannotMakeDatabase newDatabaseFaultsSaid, for FileOfAnotherUser anotherUsersFilesSaid. Empty for
// None and Other.
QString connectFailureText(ConnectFailure failure, const QStringList &paths = {});

} // namespace core
