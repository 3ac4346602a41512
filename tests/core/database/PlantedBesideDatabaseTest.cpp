// Another user who may write the database's folder plants files beside it, as such a user would: a
// -wal taken from a database of their own (made from the program's own creation script, with one
// person, "Mallory"), an empty -wal kept open to catch the pages a start writes, and a journal that
// renames a person, put in place again and again while the program starts. The folder fails the
// rule, so every open is refused before SQLite opens anything, and every file keeps its bytes.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "support/AliceDatabase.h"
#include "support/AnotherUser.h"
#include "support/CraftedJournal.h"
#include "support/FileBytes.h"
#include "support/QueryRows.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::asAnotherUser;
using testsupport::fileBytes;

constexpr int kStarts = 50;

// Same bytes, said by size and not byte by byte: these files are large.
::testing::AssertionResult sameBytes(const QByteArray &now, const QByteArray &before)
{
    if (now == before)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << now.size() << " bytes where " << before.size() << " were";
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

// Written as its owner would write it: a new file, then renamed into place.
void plant(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QString part = path + QStringLiteral(".planting");
    const int fd = ::open(local(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::fchmod(fd, mode);
    ::close(fd);
    if (written)
        ::rename(local(part).constData(), local(path).constData());
}

class PlantedBesideDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, to act as another user";
        ASSERT_TRUE(scratch.isValid());
        // The way to DB/ is open to everybody, as a program folder is.
        ASSERT_EQ(::chmod(local(folder.path()).constData(), 0755), 0);
        const testsupport::AliceDatabase alice = testsupport::makeAliceDatabase(database, scratch.path());
        renamingJournal = testsupport::journalTurning(database, alice.renamed).bytes();
        ASSERT_NO_FATAL_FAILURE(makeAttackersWal());
    }

    // The attacker's own database in WAL mode, every page still in its -wal.
    void makeAttackersWal()
    {
        const QString theirs = scratch.filePath(QStringLiteral("theirs.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("attacker"));
            db.setDatabaseName(theirs);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
            QString error;
            ASSERT_TRUE(createSchema(db, &error)) << error.toStdString();
            ASSERT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name, Deptid) values('1', 'Mallory', 1)")));
            attackersWal = fileBytes(theirs + QStringLiteral("-wal"));
            ASSERT_GT(attackersWal.size(), 32 * 1024);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("attacker"));
    }

    QStringList name()
    {
        DbConnectionInfo info;
        info.database = database;
        const DbOpenResult r = openDatabase(info, QStringLiteral("look"), MissingSqliteFile::Refuse);
        if (!r.ok)
            return {r.error};
        const QStringList names =
            testsupport::queryRows(QSqlDatabase::database(QStringLiteral("look")),
                                   QStringLiteral("select Name from Userinfo where Userid = '1'"));
        closeDatabase(QStringLiteral("look"));
        return names;
    }

    testsupport::TempProgramFolder folder;
    QTemporaryDir scratch; // root's own
    const QString dbFolder = folder.file(QStringLiteral("DB"));
    const QString database = dbFolder + QStringLiteral("/Palvenora.db");
    QByteArray renamingJournal;
    QByteArray attackersWal;
};

TEST_F(PlantedBesideDatabase, EveryStartIsRefusedAndEveryFileKeepsItsBytes)
{
    struct Case {
        const char *what;
        bool emptyWalKeptOpen; // else the attacker's -wal
    };
    for (const Case &c : {Case{"the attacker's -wal", false}, Case{"an empty -wal kept open", true}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 01777), 0);
        const QString wal = database + QStringLiteral("-wal");
        const QString journal = database + QStringLiteral("-journal");
        const QByteArray walBytes = c.emptyWalKeptOpen ? QByteArray() : attackersWal;
        const QByteArray file = fileBytes(database);

        std::atomic<bool> started{false};
        std::atomic<bool> done{false};
        std::thread attacker = asAnotherUser([&] {
            plant(wal, walBytes, 0666);
            const int held = ::open(local(wal).constData(), O_RDWR | O_CLOEXEC);
            plant(journal, renamingJournal, 0644);
            started = true;
            // A new journal renamed into place all the while: the check and SQLite's own open of the
            // journal never see the same file for sure.
            while (!done)
                plant(journal, renamingJournal, 0644);
            if (held >= 0)
                ::close(held);
        });
        while (!started)
            std::this_thread::yield();

        int refused = 0;
        for (int start = 0; start < kStarts; ++start) {
            DbConnectionInfo info;
            info.database = database;
            const DbOpenResult r = openDatabase(info, QStringLiteral("start"), MissingSqliteFile::Refuse);
            closeDatabase(QStringLiteral("start"));
            if (!r.ok && r.failure == ConnectFailure::FolderOpenToOthers && r.files.value(0) == dbFolder)
                ++refused;
            else
                ADD_FAILURE() << "start " << start << ": " << (r.ok ? "opened" : r.error.toStdString());
        }
        done = true;
        attacker.join();
        EXPECT_EQ(refused, kStarts);
        EXPECT_TRUE(sameBytes(fileBytes(database), file));
        EXPECT_TRUE(sameBytes(fileBytes(wal), walBytes))
            << "no page of the operator's written into it, none taken from it";
        EXPECT_TRUE(sameBytes(fileBytes(journal), renamingJournal));
        EXPECT_FALSE(QFile::exists(database + QStringLiteral("-shm")));

        // The mend: a folder of one's own, and the planted files moved away.
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 0755), 0);
        for (const QString &planted : {wal, journal})
            ASSERT_EQ(::rename(local(planted).constData(),
                               local(scratch.filePath(QFileInfo(planted).fileName())).constData()),
                      0);
        EXPECT_EQ(name(), QStringList{QStringLiteral("Alice")});
    }
}

} // namespace
