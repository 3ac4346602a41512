/*
 * Judges the rollback journal beside a SQLite database, and lists the database's own, -wal and
 * -shm files that belong to another user. The journal is first checked with lstat. It is then
 * opened without following links and checked again through its descriptor, so a different file
 * found there makes it Unreadable. Only a journal that passes both checks is read for a
 * super-journal name. Any fault fills the result with the fault, the path and its owner's label.
 */
#include "core/database/SqliteJournalCheck.h"

#include "core/database/FolderRule.h"
#include "core/database/SqliteJournalImage.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

using Fault = SqliteJournalCheck::Fault;

// What keeps the journal from being one this program could have written: a regular file of one
// link, of this user or of the database's owner.
Fault faultOf(const struct stat &journal, const struct stat &database)
{
    // Ownership is checked first, so a stranger's link is reported as AnotherOwner, not Link.
    if (journal.st_uid != fileAccessUser() && journal.st_uid != database.st_uid)
        return Fault::AnotherOwner;
    if (S_ISLNK(journal.st_mode))
        return Fault::Link;
    if (!S_ISREG(journal.st_mode))
        return Fault::NotAFile;
    if (journal.st_nlink != 1)
        return Fault::SecondName;
    return Fault::None;
}

} // namespace

// None and AnotherOwner give an empty word.
QString journalFaultWord(SqliteJournalCheck::Fault fault)
{
    switch (fault) {
    case Fault::Link: return QStringLiteral("link");
    case Fault::NotAFile: return QStringLiteral("not-a-file");
    case Fault::SecondName: return QStringLiteral("second-name");
    case Fault::Unreadable: return QStringLiteral("unreadable");
    case Fault::NamesSuperJournal: return QStringLiteral("super-journal");
    case Fault::None:
    case Fault::AnotherOwner: break;
    }
    return {};
}

SqliteJournalCheck checkSqliteJournal(const QString &database)
{
    SqliteJournalCheck check;
    const QString resolved = QFileInfo(database).canonicalFilePath();
    // The journal is sought beside the resolved database, so a database reached through a link is
    // checked at its real file. When resolution fails, the given path is used.
    const QString journal = (resolved.isEmpty() ? database : resolved) + QStringLiteral("-journal");
    const QByteArray journalName = QFile::encodeName(journal);
    struct stat seen {};
    struct stat db {};
    // Not there (or out of reach, where SQLite cannot reach it either): nothing to roll back.
    if (::lstat(journalName.constData(), &seen) != 0 || ::stat(QFile::encodeName(database).constData(), &db) != 0)
        return check;
    // The owner label comes from the stat being refused: lstat's before opening, fstat's after.
    const auto refuse = [&](Fault fault, const struct stat &as) {
        check.acceptable = false;
        check.fault = fault;
        check.journal = journal;
        check.owner = userLabel(as.st_uid);
        check.ownersOwn = as.st_uid == fileAccessUser();
        return check;
    };
    if (const Fault fault = faultOf(seen, db); fault != Fault::None)
        return refuse(fault, seen);
    // O_NOFOLLOW and O_NONBLOCK keep a link or FIFO put there since lstat from being followed or
    // blocking the open.
    const int fd = ::open(journalName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? check : refuse(Fault::Unreadable, seen);
    struct stat opened {};
    // The same device and inode as lstat saw, or another file now stands at that name.
    if (::fstat(fd, &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return refuse(Fault::Unreadable, seen);
    }
    Fault fault = faultOf(opened, db);
    // A non-empty super-journal name refuses a journal that is otherwise acceptable.
    if (fault == Fault::None && !superJournalName(fd, opened.st_size).isEmpty())
        fault = Fault::NamesSuperJournal;
    ::close(fd);
    if (fault != Fault::None)
        return refuse(fault, opened);
    return check;
}

QList<SqliteFileOfAnotherUser> sqliteFilesOfAnotherUser(const QString &database)
{
    QList<SqliteFileOfAnotherUser> found;
    // Each file is judged on its own and skipped when stat fails or ownedByUserOrRoot holds.
    for (const QString &path : {database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")}) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::stat(name.constData(), &info) != 0 || ownedByUserOrRoot(info))
            continue;
        // AT_EACCESS: as the kernel checks this thread's own access, its file-system user included.
        found << SqliteFileOfAnotherUser{path, userLabel(info.st_uid),
                                         ::faccessat(AT_FDCWD, name.constData(), R_OK, AT_EACCESS) == 0};
    }
    return found;
}

} // namespace core
