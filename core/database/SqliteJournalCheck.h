#pragma once

#include <QList>
#include <QString>

namespace core {

// Whether the rollback journal beside a SQLite database ("<file>-journal") is one this program
// could have left: a regular file with one link, owned by this process's user or by the database
// file's owner, that names no super-journal (the program never writes a transaction over several
// databases). Opening a database rolls back its hot journal, and a journal that someone else placed
// in a folder they may write would change the database, delete the file it names as super-journal,
// or (a FIFO) hang the open; such a journal must be refused before SQLite opens anything.
struct SqliteJournalCheck {
    // What is wrong with a refused journal.
    enum class Fault {
        None,
        AnotherOwner,      // neither this user's nor the database owner's
        Link,              // a symbolic link
        NotAFile,          // a pipe, a device, a socket or a folder
        SecondName,        // a file with more than one name (hard links)
        Unreadable,        // it cannot be opened or looked at
        NamesSuperJournal, // it names a super-journal: a transaction over several databases
    };
    bool acceptable = true; // no journal at all, or one of ours
    Fault fault = Fault::None;
    QString journal;        // its path, when refused
    QString owner;          // its owner's name (or number), when refused
    bool ownersOwn = false; // when refused: the journal belongs to this process's user
};

// The word for a fault that ConnectFailure's UnusableJournal cause reads: "link", "not-a-file",
// "second-name", "unreadable", "super-journal".
QString journalFaultWord(SqliteJournalCheck::Fault fault);

// Looks at the journal with lstat, then through a descriptor opened without following a link or
// waiting on a FIFO; nothing is changed. The journal sits beside the file the database path leads
// to, as SQLite resolves it.
SqliteJournalCheck checkSqliteJournal(const QString &database);

// A file SQLite reads as the database, or as part of it, that belongs to neither this thread's
// file-access user nor root. Its owner may change it whenever they like, through the descriptor
// they hold or by writing it anew, so it is refused as a folder of another user's is.
struct SqliteFileOfAnotherUser {
    QString path;
    QString owner;         // userLabel
    bool readable = false; // this user may read it, so may copy it
};

// The database file, then the -wal and the -shm beside it, each that is there and belongs to another
// user, as SQLite would open them (a link followed). Only looked at: nothing is opened.
QList<SqliteFileOfAnotherUser> sqliteFilesOfAnotherUser(const QString &database);

} // namespace core
