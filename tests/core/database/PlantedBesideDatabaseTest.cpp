// Another user who may write the database's folder plants files beside it, as such a user would: a
// -wal taken from a database of their own (made from the program's own creation script, with one
// person, "Mallory"), an empty -wal kept open to catch the pages a start writes, and a journal that
// renames a person, put in place when inotify says the database file was opened, or again and again
// without looking. The folder is opened to them by its mode (1777) or by an access-list entry on a
// folder whose mode alone looks private. The folder fails the rule, so every open is refused before
// SQLite opens anything, and every file keeps its bytes.

#include "core/database/ConnectFailure.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "support/AccessListEdit.h"
#include "support/AliceDatabase.h"
#include "support/AnotherUser.h"
#include "support/CraftedJournal.h"
#include "support/EndBound.h"
#include "support/FileBytes.h"
#include "support/QueryRows.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::AclWrite;
using testsupport::asAnotherUser;
using testsupport::fileBytes;
using testsupport::kNobody;

constexpr int kStarts = 50;

// How DB/ is opened to the other user.
enum class Way {
    Sticky,     // 1777, as /tmp is
    AccessList, // 0755 with the entry u:65534:rwx: the mode then shows the list's mask, 0775
};

// How the other user plants its files.
enum class Attack {
    Wal,           // the -wal of a database of its own, before the starts
    EmptyWalHeld,  // an empty -wal, kept open to read what a start writes into it
    JournalOnOpen, // a journal renamed in as soon as inotify says the database file was opened
    JournalBlind,  // a journal renamed in and taken away again and again, without looking
};

const char *const kWayNames[] = {"Sticky1777", "AccessListEntry"};
const char *const kAttackNames[] = {"Wal", "EmptyWalHeld", "JournalOnOpen", "JournalBlind"};

void PrintTo(Way way, std::ostream *out)
{
    *out << kWayNames[int(way)];
}

void PrintTo(Attack attack, std::ostream *out)
{
    *out << kAttackNames[int(attack)];
}

bool holdsWal(Attack attack)
{
    return attack == Attack::Wal || attack == Attack::EmptyWalHeld;
}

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

// Written as its owner would write it: a new file, then renamed into place. Whether it is in place.
bool plant(const QString &path, const QByteArray &bytes, mode_t mode)
{
    const QString part = path + QStringLiteral(".planting");
    const int fd = ::open(local(part).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::fchmod(fd, mode);
    ::close(fd);
    return written && ::rename(local(part).constData(), local(path).constData()) == 0;
}

// Whether `happened` came true within kHungAfterMs.
template <typename Happened> bool waitFor(Happened happened)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(testsupport::kHungAfterMs);
    while (!happened()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the attacker's thread tells the test.
struct AttackerState {
    std::atomic<bool> started{false}; // its files planted or its watch set, as the attack has it
    std::atomic<bool> done{false};
    std::atomic<int> tries{0};
    std::atomic<int> plants{0}; // the tries that put a file in place
};

// The attacker's thread, told to stop and joined however the test leaves its scope.
class Attacker {
public:
    template <typename Act> Attacker(AttackerState &state, Act act) : m_state(state), m_thread(asAnotherUser(act)) {}
    ~Attacker()
    {
        m_state.done = true;
        m_thread.join();
    }
    Attacker(const Attacker &) = delete;
    Attacker &operator=(const Attacker &) = delete;

private:
    AttackerState &m_state;
    std::thread m_thread;
};

class PlantedBesideDatabase : public ::testing::TestWithParam<std::tuple<Way, Attack>> {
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
        if (way == Way::Sticky) {
            ASSERT_EQ(::chmod(local(dbFolder).constData(), 01777), 0);
            return;
        }
        ASSERT_EQ(::chmod(local(dbFolder).constData(), 0755), 0);
        const AclWrite written = testsupport::setAccessList(dbFolder, "u::rwx,g::r-x,o::r-x,u:65534:rwx");
        if (written == AclWrite::NotSupported)
            GTEST_SKIP() << "the file system of " << dbFolder.toStdString() << " keeps no access lists";
        ASSERT_EQ(written, AclWrite::Done);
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

    // The other user's moves, until told it is done; every plant tried is counted.
    void attack(AttackerState &state)
    {
        const auto tryPlant = [&](const QString &path, const QByteArray &bytes, mode_t mode) {
            if (plant(path, bytes, mode))
                ++state.plants;
            ++state.tries;
        };
        int held = -1;
        int watch = -1;
        if (holdsWal(attackKind)) {
            tryPlant(wal, attackKind == Attack::Wal ? attackersWal : QByteArray(), 0666);
            held = ::open(local(wal).constData(), O_RDWR | O_CLOEXEC);
        } else if (attackKind == Attack::JournalOnOpen) {
            watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ::inotify_add_watch(watch, local(dbFolder).constData(), IN_OPEN);
        }
        state.started = true;
        while (!state.done) {
            if (attackKind == Attack::JournalBlind) {
                tryPlant(journal, renamingJournal, 0644);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ::unlink(local(journal).constData());
            } else if (attackKind == Attack::JournalOnOpen) {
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
                    tryPlant(journal, renamingJournal, 0644);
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
    }

    // The refusal names DB/ as a folder others may write in.
    bool refusesDbFolder(const QStringList &said) const
    {
        const QList<FolderFault> faults = decodeFolderFaults(said);
        return std::any_of(faults.begin(), faults.end(), [&](const FolderFault &fault) {
            return fault.kind == FolderFault::Kind::OthersMayWrite && fault.path == dbFolder;
        });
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

    const Way way = std::get<0>(GetParam());
    const Attack attackKind = std::get<1>(GetParam());
    testsupport::TempProgramFolder folder;
    QTemporaryDir scratch; // root's own
    const QString dbFolder = folder.file(QStringLiteral("DB"));
    const QString database = dbFolder + QStringLiteral("/Palvenora.db");
    const QString wal = database + QStringLiteral("-wal");
    const QString journal = database + QStringLiteral("-journal");
    QByteArray renamingJournal;
    QByteArray madeBytes; // the database as made, with Alice
    QByteArray attackersWal;
};

TEST_P(PlantedBesideDatabase, EveryStartIsRefusedAndEveryFileKeepsItsBytes)
{
    const QByteArray walBytes = attackKind == Attack::Wal ? attackersWal : QByteArray();
    AttackerState state;
    int refused = 0;
    std::string firstNotRefused;
    {
        const Attacker attacker(state, [&] { attack(state); });
        ASSERT_TRUE(waitFor([&] { return state.started.load(); })) << "the attacker never got ready";
        // An open of the database, as a start would make, with the attacker's watch in place.
        ASSERT_TRUE(QFile(database).open(QIODevice::ReadOnly));
        ASSERT_TRUE(waitFor([&] { return state.tries > 0; })) << "the attacker never tried a plant";
        ASSERT_GT(state.plants, 0) << "the other user could not put a file in DB/";
        if (holdsWal(attackKind)) {
            struct stat held {};
            ASSERT_EQ(::stat(local(wal).constData(), &held), 0) << "no -wal before the first start";
            EXPECT_EQ(held.st_uid, kNobody) << "the -wal is not the other user's";
        }

        for (int start = 0; start < kStarts; ++start) {
            DbConnectionInfo info;
            info.database = database;
            const DbOpenResult r = openDatabase(info, QStringLiteral("start"), MissingSqliteFile::Refuse);
            closeDatabase(QStringLiteral("start"));
            if (!r.ok && r.failure == ConnectFailure::FolderOpenToOthers && refusesDbFolder(r.files))
                ++refused;
            else if (firstNotRefused.empty())
                firstNotRefused = "start " + std::to_string(start) + ": " + (r.ok ? "opened" : r.error.toStdString());
        }
    }
    EXPECT_EQ(refused, kStarts) << firstNotRefused;
    EXPECT_TRUE(sameBytes(fileBytes(database), madeBytes));
    if (holdsWal(attackKind)) {
        EXPECT_TRUE(sameBytes(fileBytes(wal), walBytes))
            << "no page of the operator's written into it, none taken from it";
    }
    EXPECT_FALSE(QFile::exists(database + QStringLiteral("-shm")));

    // The mend: a folder of one's own, and the planted files moved away.
    if (way == Way::AccessList) {
        EXPECT_EQ(testsupport::removeAccessListEntry(dbFolder, ACL_USER, kNobody), AclWrite::Done);
    }
    ASSERT_EQ(::chmod(local(dbFolder).constData(), 0755), 0);
    for (const QString &planted : {wal, journal, database + QStringLiteral("-shm")})
        ::rename(local(planted).constData(), local(scratch.filePath(QFileInfo(planted).fileName())).constData());
    EXPECT_EQ(name(), QStringList{QStringLiteral("Alice")});
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Way, Attack>> &info)
{
    return std::string(kWayNames[int(std::get<0>(info.param))]) + "_" + kAttackNames[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Ways, PlantedBesideDatabase,
                         ::testing::Combine(::testing::Values(Way::Sticky, Way::AccessList),
                                            ::testing::Values(Attack::Wal, Attack::EmptyWalHeld, Attack::JournalOnOpen,
                                                              Attack::JournalBlind)),
                         caseName);

} // namespace
