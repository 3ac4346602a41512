#pragma once

#include "core/database/ConnectFailure.h"
#include "core/database/DatabaseFileMend.h"
#include "core/database/TrustedScript.h"
#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace core {

struct DbOpenResult {
    bool ok = false;
    bool created = false;                          // a new SQLite file was made from the creation script
    QString error;                                 // technical reason when !ok; never holds the password
    ConnectFailure failure = ConnectFailure::None; // the reason as the operator is told it
    QStringList files;  // the files at fault when not the database itself (ReadOnly: its -wal, -shm)
    QString sqliteFile; // SQLite: the database file with every link resolved, the path every open is given
    // SQLite: the file as other users could write it when the open found it, and whether it was narrowed
    QList<DatabaseFileOpenToOthers> wasOpenToOthers;
};

// The shipped creation script for a dialect: "sql/createdb_sqlite.sql" or "sql/createdb.sql".
QString creationScriptPath(bool sqlite);

// All that keeps a database from being made from the creation script, every fault at once: sql/
// failing the folder rule, then the script itself (untrusted, missing or unreadable). Empty when
// the script may be run.
TrustFaults creationScriptFaults(bool sqlite);

// What opening does with a SQLite file that does not exist: make it (a new database the operator
// names, the program's first one), or refuse (a database in use before that has gone: an empty one
// in its place would hide that the data is gone).
enum class MissingSqliteFile { Create, Refuse };

// Opens a connection under connectionName (replacing one of that name).
// SQLite: the file's path is resolved once (sqliteFile), and the folder that holds it and every one
// above it must pass FolderRule (checkFileFolders), else nothing is opened or made
// (FolderOpenToOthers, FolderOfAnotherUser); an existing file, -wal or -shm of another user's
// (neither the user's nor root's) is refused before anything opens it (FileOfAnotherUser, each
// named with its owner); a rollback journal beside it that this program cannot have left is
// refused (ForeignJournal, UnusableJournal). When the file is missing and missing is
// Create, the folder and the file (owner-only) are created and filled from the creation script;
// its folders, sql/ and the script are judged together first, and every one that fails is named in
// one refusal (the folder causes, creationScriptFailure, or CannotMakeDatabase for both); with
// Refuse a missing file fails. An existing file
// must be a regular, non-empty file that holds this program's tables, checked read-only before
// anything is changed; a -wal or -shm beside it that cannot be written is refused (ReadOnly, named in
// `files`), and a refused file's folder is left as it was found (SqliteSideFiles); then every
// connection uses WAL,
// synchronous=NORMAL and a 5 s busy timeout, and the database with its -wal/-shm files is made
// owner-only where it can be (wasOpenToOthers says whether the file was open, and was narrowed).
// PostgreSQL: QPSQL with the host, port, user and password of the settings.
// Either way the database must hold this program's tables; one that does not is refused.
// On failure the connection is removed again.
DbOpenResult openDatabase(const DbConnectionInfo &info, const QString &connectionName,
                          MissingSqliteFile missing = MissingSqliteFile::Create);

// Points a QSQLITE connection at an existing file only: SQLite then opens it without its create flag
// (a "file:" URI with mode=rw, or mode=ro with readOnly), so a file that is missing when the
// connection opens, even one gone since it was looked at, fails the open ("unable to open database
// file") and no empty database appears in its place. options: further connect options. Every
// connection to the program's database file is pointed so.
void setExistingSqliteFile(QSqlDatabase &db, const QString &path, const QString &options = {}, bool readOnly = false);

// A database of this program holds at least these tables (and the columns the probes read).
const QStringList &ourTableNames();
bool isOurDatabase(QSqlDatabase &db, QString *error);

// Whether an open SQLite connection holds this program's tables. When it does not, `failure` says
// why: the first read's own cause (Busy, ReadOnly, Damaged, ...) when the file could not be read,
// NotOurs only when it was read and has none of our tables.
bool holdsOurTables(QSqlDatabase &db, QString *error, ConnectFailure *failure);

// Opens, on the calling thread, a second connection to the database of the open connection
// otherConnection (its driver and settings), under connectionName, with this program's SQLite
// settings. For a thread that works beside the owner of otherConnection. A SQLite file that has
// gone meanwhile is a failed open, never made again; its folders must still pass FolderRule.
DbOpenResult openSiblingDatabase(const QString &otherConnection, const QString &connectionName);

// Closes and removes a connection. Every QSqlQuery on it must be gone.
void closeDatabase(const QString &connectionName);

// Runs the creation script of the connection's dialect in one transaction, then names the root
// department in the interface's language (nameRootDepartment). The script is read only when sql/ and
// the script pass TrustedScript's test: else nothing runs, `failure` is creationScriptFailure's and
// `files` holds the faults (TrustFaults::encoded) for connectFailureText.
bool createSchema(QSqlDatabase &db, QString *error, ConnectFailure *failure = nullptr, QStringList *files = nullptr);

// The connection name for the calling thread: "palvenora-" + the thread's object name, or its id
// when it has none. Threads other than the user-interface thread use their own connection.
QString threadConnectionName();

// A connection of the calling thread, opened from the same settings as the data module's and closed
// when it goes out of scope (before the thread ends). No query on it may cross threads. It opens the
// database the program already uses: a SQLite file that has gone is a failed open
// (MissingSqliteFile::Refuse), never an empty database made in its place.
class ThreadDatabase {
public:
    explicit ThreadDatabase(const DbConnectionInfo &info);
    ~ThreadDatabase();
    ThreadDatabase(const ThreadDatabase &) = delete;
    ThreadDatabase &operator=(const ThreadDatabase &) = delete;

    bool isOpen() const { return m_result.ok; }
    const QString &error() const { return m_result.error; }
    // What the open came to, the cause as the operator is told it included.
    const DbOpenResult &result() const { return m_result; }
    QSqlDatabase database() const;
    const QString &connectionName() const { return m_name; }

private:
    QString m_name;
    DbOpenResult m_result;
};

} // namespace core
