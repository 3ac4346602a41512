// Another user who may write the database's folder plants files beside it, as such a user would: a
// -wal taken from a database of their own (made from the program's own creation script, with one
// person, "Mallory"), an empty -wal kept open to catch the pages a start writes, and a journal that
// renames a person, put in place when inotify says the start opened the file, or again and again
// without looking. The folder fails the rule, so every open is refused before SQLite opens anything,
// and every file keeps its bytes.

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
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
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
        madeBytes = fileBytes(database);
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
        QStringList names = testsupport::queryRows(QSqlDatabase::database(QStringLiteral("look")),
                                                   QStringLiteral("select Name from Userinfo where Userid = '1'"));
        closeDatabase(QStringLiteral("look"));
        return names;
    }

    testsupport::TempProgramFolder folder;
    QTemporaryDir scratch; // root's own
    const QString dbFolder = folder.file(QStringLiteral("DB"));
    const QString database = dbFolder + QStringLiteral("/Palvenora.db");
    QByteArray renamingJournal;
    QByteArray madeBytes; // the database as made, with Alice
    QByteArray attackersWal;
};

// How the other user plants its files.
enum class Attack {
    Wal,           // the -wal of a database of its own, before the starts
    EmptyWalHeld,  // an empty -wal, kept open to read what a start writes into it
    JournalOnOpen, // a journal renamed in as soon as inotify says the database file was opened
    JournalBlind,  // a journal renamed in and taken away again and again, without looking
};

TEST_F(PlantedBesideDatabase, EveryStartIsRefusedAndEveryFileKeepsItsBytes)
{
    struct Case {
        const char *what;
        Attack attack;
    };
    const Case cases[] = {
        {"a -wal of another database", Attack::Wal},
        {"an empty -wal kept open", Attack::EmptyWalHeld},
        {"a journal put in when the file is opened", Attack::JournalOnOpen},
        {"a journal put in again and again", Attack::JournalBlind},
    };
    const QString wal = database + QStringLiteral("-wal");
    const QString journal = database + QStringLiteral("-journal");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each attack on the database as it was made.
        {
            QFile restored(database);
            ASSERT_TRUE(restored.open(QIODevice::WriteOnly | QIODevice::Truncate));
            restored.write(madeBytes);
        }
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 01777), 0);
        const QByteArray walBytes = c.attack == Attack::Wal ? attackersWal : QByteArray();
        const QByteArray file = fileBytes(database);

        std::atomic<bool> started{false};
        std::atomic<bool> done{false};
        std::thread attacker = asAnotherUser([&] {
            int held = -1;
            int watch = -1;
            if (c.attack == Attack::Wal || c.attack == Attack::EmptyWalHeld) {
                plant(wal, walBytes, 0666);
                held = ::open(local(wal).constData(), O_RDWR | O_CLOEXEC);
            } else if (c.attack == Attack::JournalOnOpen) {
                watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
                ::inotify_add_watch(watch, local(dbFolder).constData(), IN_OPEN);
            }
            started = true;
            while (!done) {
                if (c.attack == Attack::JournalBlind) {
                    plant(journal, renamingJournal, 0644);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ::unlink(local(journal).constData());
                } else if (c.attack == Attack::JournalOnOpen) {
                    pollfd ready{watch, POLLIN, 0};
                    if (::poll(&ready, 1, 20) != 1)
                        continue;
                    alignas(inotify_event) char events[4096];
                    const ssize_t length = ::read(watch, events, sizeof events);
                    bool opened = false;
                    for (ssize_t at = 0; at < length;) {
                        const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                        opened = opened || (event->len > 0 && QByteArray(event->name) == "Palvenora.db");
                        at += ssize_t(sizeof(inotify_event) + event->len);
                    }
                    if (opened) {
                        plant(journal, renamingJournal, 0644);
                        // Taken away again when the start did not use it, for the next start.
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        ::unlink(local(journal).constData());
                    }
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
            if (held >= 0)
                ::close(held);
            if (watch >= 0)
                ::close(watch);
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
        if (c.attack == Attack::Wal || c.attack == Attack::EmptyWalHeld) {
            EXPECT_TRUE(sameBytes(fileBytes(wal), walBytes))
                << "no page of the operator's written into it, none taken from it";
        }
        EXPECT_FALSE(QFile::exists(database + QStringLiteral("-shm")));

        // The mend: a folder of one's own, and the planted files moved away.
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 0755), 0);
        for (const QString &planted : {wal, journal, database + QStringLiteral("-shm")})
            ::rename(local(planted).constData(), local(scratch.filePath(QFileInfo(planted).fileName())).constData());
        EXPECT_EQ(name(), QStringList{QStringLiteral("Alice")});
    }
}

} // namespace
