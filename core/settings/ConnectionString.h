#pragma once

#include <QString>
#include <optional>

namespace core {

// Where the database lives. Stored in Att.ini as a scrambled connection string of the form
//   Driver=QSQLITE;Database=<file>
//   Driver=QPSQL;Host=<host>;Port=<port>;Database=<name>;User ID=<user>;Password=<password>
// Keys match without regard to case; a value holding ";" or quotes, or with surrounding blanks,
// is written in double quotes with inner quotes doubled. A relative SQLite file is taken from the
// program folder.
struct DbConnectionInfo {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    QString database; // SQLite: the file; PostgreSQL: the database name
    QString host;
    int port = 5432;
    QString user;
    QString password;

    bool isSqlite() const { return kind == Kind::Sqlite; }
    // The SQLite file with a relative path resolved against the program folder.
    QString sqliteFilePath() const;
};

QString toConnectionString(const DbConnectionInfo &info);
// Which database a connection is, as the operator is told: the SQLite file (relative ones resolved),
// or "host:port/database" on a server. Never the user or the password.
QString databaseLocation(const DbConnectionInfo &info);
std::optional<DbConnectionInfo> parseConnectionString(const QString &text);

// A file inside the program folder as a path relative to it, so that the stored connection moves
// with the folder (a copy of the folder opens its own database); any other file as it is.
QString programFolderRelative(const QString &file);

// "Driver=QSQLITE;Database=" + the program folder + "DB/Palvenora.db".
QString defaultConnectionString();

// Reads [System] "DBConnection": the unscrambled string, or the default when the value is empty
// or is not a scrambled connection string.
QString connectionStringFromStored(const QString &storedScrambled);
// What [System] "DBConnection" stores for a connection string.
QString storedFromConnectionString(const QString &connectionString);

} // namespace core
