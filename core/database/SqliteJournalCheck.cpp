#include "core/database/SqliteJournalCheck.h"

#include "core/database/SqliteJournalImage.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {

QString userName(uid_t uid)
{
    struct passwd entry {};
    struct passwd *found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QString::number(uid);
}

// What this program could have written: a regular file of one link, of this user or of the
// database's owner.
bool couldBeOurs(const struct stat &journal, const struct stat &database)
{
    return S_ISREG(journal.st_mode) && journal.st_nlink == 1
        && (journal.st_uid == ::geteuid() || journal.st_uid == database.st_uid);
}

} // namespace

SqliteJournalCheck checkSqliteJournal(const QString &database)
{
    SqliteJournalCheck check;
    const QString resolved = QFileInfo(database).canonicalFilePath();
    const QString journal = (resolved.isEmpty() ? database : resolved) + QStringLiteral("-journal");
    const QByteArray journalName = QFile::encodeName(journal);
    struct stat seen {};
    struct stat db {};
    // Not there (or out of reach, where SQLite cannot reach it either): nothing to roll back.
    if (::lstat(journalName.constData(), &seen) != 0 || ::stat(QFile::encodeName(database).constData(), &db) != 0)
        return check;
    const auto refuse = [&] {
        check.acceptable = false;
        check.journal = journal;
        check.owner = userName(seen.st_uid);
        return check;
    };
    if (!couldBeOurs(seen, db))
        return refuse();
    const int fd = ::open(journalName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? check : refuse();
    struct stat opened {};
    const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino
        && couldBeOurs(opened, db);
    const bool namesSuperJournal = same && !superJournalName(fd, opened.st_size).isEmpty();
    ::close(fd);
    if (!same || namesSuperJournal)
        return refuse();
    return check;
}

} // namespace core
