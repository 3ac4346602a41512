// The single-instance lock: one copy runs; a lock file left by a killed copy, or by another user, is
// taken over as a file of the user's own; what cannot be taken over is named with its mend, and a
// live copy's lock, whoever's, stays.

#include "core/startup/SingleInstance.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/language/ShellLine.h"
#include "platform/IniFile.h"
#include "support/AnotherUser.h"
#include "support/EndBound.h"
#include "support/OrdinaryUserAccess.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace core {

void PrintTo(SingleInstanceGuard::Result result, std::ostream *os)
{
    static const char *const names[] = {"Acquired", "AlreadyRunning", "CannotLock", "Blocked"};
    *os << names[int(result)];
}

} // namespace core

namespace {

using core::SingleInstanceGuard;
using Result = SingleInstanceGuard::Result;
using Blocker = SingleInstanceGuard::Blocker;

const QString kLockName = QStringLiteral("Att_2010-04-28.lock");

struct stat lstatOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

mode_t modeOf(const QString &path)
{
    return lstatOf(path).st_mode & 07777;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SingleInstanceTest, ASecondCopyFindsTheFirstRunningUntilItEnds)
{
    testsupport::TempProgramFolder folder;
    auto first = std::make_unique<SingleInstanceGuard>();
    EXPECT_EQ(first->acquire(), Result::Acquired);
    EXPECT_EQ(first->lockFilePath(), folder.file(kLockName));

    SingleInstanceGuard second;
    EXPECT_EQ(second.acquire(), Result::AlreadyRunning);
    EXPECT_EQ(second.refusalText(Result::AlreadyRunning), QStringLiteral("Already running"));
    EXPECT_EQ(first->acquire(), Result::Acquired); // the holder is not disturbed

    first.reset();
    EXPECT_EQ(second.acquire(), Result::Acquired);
}

TEST(SingleInstanceTest, ALockFileLeftBehindIsTakenOverAndMadeTheOwnersAlone)
{
    struct Leftover {
        const char *what;
        QByteArray contents;
    };
    for (const Leftover &c : {Leftover{"empty", ""}, Leftover{"naming a process gone", "999999\npalvenora\nhost\n"}}) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString lock = folder.file(kLockName);
        folder.writeFile(kLockName, c.contents);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
        SingleInstanceGuard guard;
        EXPECT_EQ(guard.acquire(), Result::Acquired);
        EXPECT_EQ(modeOf(lock), 0600u);
        EXPECT_EQ(SingleInstanceGuard().acquire(), Result::AlreadyRunning);
    }
}

// Two copies starting at the same moment over a file that each would replace (one others may
// open): one runs and the other is told that one runs, however their steps interleave.
TEST(SingleInstanceTest, OfTwoCopiesStartingTogetherOverALeftFileOneRuns)
{
    testsupport::TempProgramFolder folder;
    const QString lock = folder.file(kLockName);
    for (int round = 0; round < 500; ++round) {
        folder.writeFile(kLockName, "");
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
        SingleInstanceGuard first;
        SingleInstanceGuard second;
        Result results[2] = {};
        std::atomic<int> ready{0};
        const auto start = [&ready](SingleInstanceGuard &guard, Result &result) {
            ++ready;
            while (ready.load() < 2) {}
            result = guard.acquire();
        };
        std::thread one(start, std::ref(first), std::ref(results[0]));
        std::thread other(start, std::ref(second), std::ref(results[1]));
        one.join();
        other.join();
        const std::set<Result> seen(std::begin(results), std::end(results));
        ASSERT_EQ(seen, (std::set<Result>{Result::Acquired, Result::AlreadyRunning})) << "round " << round;
        EXPECT_EQ(modeOf(lock), 0600u);
        EXPECT_EQ(lstatOf(lock).st_uid, core::fileAccessUser());
    }
}

// The program itself, killed while it holds the lock: the next copy starts. A file another user
// left at the name, keeping a descriptor of it, is no longer the lock once a copy has run: after
// the kill, that user's lock through its descriptor does not stop the next start.
TEST(SingleInstanceTest, TheLockOfAKilledCopyIsTakenOver)
{
    struct Case {
        const char *what;
        bool nobodysFile; // root only: 65534 left its file at the name and keeps it open
    };
    for (const Case &c : {Case{"the killed copy's own file", false}, Case{"a file of 65534's, kept open", true}}) {
        SCOPED_TRACE(c.what);
        if (c.nobodysFile && ::geteuid() != 0)
            continue; // another user's file needs root to make
        testsupport::TempProgramFolder folder;
        const QString lock = folder.file(kLockName);
        const QString program = folder.file(QStringLiteral("palvenora"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PALVENORA_PROGRAM_DIR "/palvenora"), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        // No first-run wizard; a database it opens, so that it waits at its login.
        folder.writeFile(QStringLiteral("Att.ini"), "[System]\nfirstTime=2026-01-01 00:00:00\n");
        core::DbConnectionInfo database;
        database.database = folder.file(QStringLiteral("DB/Palvenora.db"));
        ASSERT_TRUE(core::openDatabase(database, QStringLiteral("made"), core::MissingSqliteFile::Create).ok);
        core::closeDatabase(QStringLiteral("made"));

        int kept = -1; // 65534's descriptor of the file it left
        if (c.nobodysFile) {
            // The folder open for a while (before its mend): 65534 makes its file there.
            const QByteArray path = QFile::encodeName(folder.path());
            ASSERT_EQ(::chmod(path.constData(), 0777), 0);
            testsupport::asAnotherUser([&] {
                kept = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            }).join();
            ASSERT_EQ(::chmod(path.constData(), 0700), 0);
            ASSERT_GE(kept, 0);
            ASSERT_EQ(lstatOf(lock).st_uid, testsupport::kNobody);
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(program, {});
        ASSERT_TRUE(child.waitForStarted(10000));
        // The settings are read once the lock is held.
        const platform::IniFile attIni(folder.file(QStringLiteral("Att.ini")));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !attIni.readString(QStringLiteral("System"), QStringLiteral("Timezone")).isEmpty(); },
            testsupport::kHungAfterMs));
        EXPECT_EQ(lstatOf(lock).st_uid, ::geteuid()) << "the lock file is the running user's";
        EXPECT_EQ(modeOf(lock), 0600u);
        SingleInstanceGuard next;
        ASSERT_EQ(next.acquire(), Result::AlreadyRunning);

        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_TRUE(QFile::exists(lock)) << "a killed copy leaves its file";
        if (kept >= 0) {
            // Whatever 65534 locks through its descriptor is no longer the file at the name.
            ::flock(kept, LOCK_EX | LOCK_NB);
            struct stat held {};
            ASSERT_EQ(::fstat(kept, &held), 0);
            const struct stat named = lstatOf(lock);
            EXPECT_FALSE(held.st_dev == named.st_dev && held.st_ino == named.st_ino);
        }
        EXPECT_EQ(next.acquire(), Result::Acquired) << next.refusalText(Result::AlreadyRunning).toStdString();
        if (kept >= 0)
            ::close(kept);
    }
}

// A file at the lock's name that the start cannot take over is named, with whose it is and the line
// that removes it; run as printed, the next start takes the lock. A link is never followed.
TEST(SingleInstanceTest, AFileInTheWayIsNamedWithItsOwnerAndItsMend)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("kept.txt"));
    struct Case {
        const char *what;
        std::function<void(const QString &lock)> put;
        Blocker blocker;
        const char *mend;
        bool asOrdinaryUser; // root runs this as 65534 in its own folder
    };
    const Case cases[] = {
        {"the user's own file at mode 000",
         [](const QString &lock) {
             QFile(lock).open(QIODevice::WriteOnly);
             ::chmod(QFile::encodeName(lock).constData(), 0);
         },
         Blocker::CannotOpen, "rm -- %1", true},
        {"a folder", [](const QString &lock) { QDir().mkdir(lock); }, Blocker::NotRegularFile, "rmdir -- %1", false},
        {"a link to a file elsewhere", [&](const QString &lock) { QFile::link(target, lock); }, Blocker::Link,
         "rm -- %1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile kept(target);
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("kept bytes");
        }
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        testsupport::TempProgramFolder folder;
        const QString lock = folder.file(kLockName);
        c.put(lock);
        std::unique_ptr<testsupport::OrdinaryUserAccess> asUser;
        if (c.asOrdinaryUser)
            asUser = std::make_unique<testsupport::OrdinaryUserAccess>(folder.path());
        const uid_t owner = lstatOf(lock).st_uid;
        {
            SingleInstanceGuard guard;
            const Result result = guard.acquire();
            EXPECT_EQ(result, Result::Blocked) << guard.refusalText(result).toStdString();
            if (result != Result::Blocked)
                continue;
            EXPECT_EQ(guard.blocker(), c.blocker);
            const QString text = guard.refusalText(Result::Blocked);
            EXPECT_TRUE(text.contains(lock + QStringLiteral(" stands in the way"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("It belongs to ") + core::userLabel(owner))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Cannot write"))) << text.toStdString();

            // The mend, run as printed.
            const std::optional<QString> line = core::shellLine(QLatin1String(c.mend), {lock});
            ASSERT_TRUE(line);
            EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + *line)) << text.toStdString();
            EXPECT_EQ(QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), *line}), 0);
            EXPECT_EQ(guard.acquire(), Result::Acquired);
            EXPECT_EQ(lstatOf(lock).st_uid, core::fileAccessUser());
        }
        asUser.reset();
        EXPECT_EQ(contents(target), "kept bytes");
        EXPECT_EQ(modeOf(target), 0644u);
    }
}

// A copy of another user's runs with its lock file in the user's folder: root's, which the user
// cannot even open, or the user's, which root can. The start says whose copy runs and leaves its
// lock alone.
TEST(SingleInstanceTest, ALiveCopyOfAnotherUsersKeepsItsLockAndIsSaid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    // `act` as the user `uid`: root, or 65534 in a thread of its own.
    const auto as = [](uid_t uid, const std::function<void()> &act) {
        if (uid == 0)
            act();
        else
            testsupport::asAnotherUser(act).join();
    };
    struct Case {
        uid_t holder;
        uid_t starter;
    };
    for (const Case &c : {Case{0, testsupport::kNobody}, Case{testsupport::kNobody, 0}}) {
        SCOPED_TRACE(testing::Message() << c.holder << " holds, " << c.starter << " starts");
        testsupport::TempProgramFolder folder;
        const QString lock = folder.file(kLockName);
        ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), testsupport::kNobody, testsupport::kNobody), 0);
        SingleInstanceGuard holders;
        Result held = Result::CannotLock;
        as(c.holder, [&] { held = holders.acquire(); });
        ASSERT_EQ(held, Result::Acquired);
        const struct stat before = lstatOf(lock);

        Result result = Result::Acquired;
        QString text;
        as(c.starter, [&] {
            SingleInstanceGuard starters;
            result = starters.acquire();
            text = starters.refusalText(result);
        });
        EXPECT_EQ(result, Result::AlreadyRunning);
        EXPECT_EQ(text,
                  QStringLiteral("Already running: a copy of the program run by %1 holds the lock file %2.")
                      .arg(core::userLabel(c.holder), lock));
        const struct stat after = lstatOf(lock);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.holder);
        as(c.holder, [&] { EXPECT_EQ(SingleInstanceGuard().acquire(), Result::AlreadyRunning) << "still held"; });
    }
}

TEST(SingleInstanceTest, AFolderWhereNoLockCanBeMadeIsReportedAsSuch)
{
    testsupport::TempProgramFolder folder;
    folder.writeFile(QStringLiteral("NotAFolder"), "x");
    SingleInstanceGuard guard(folder.file(QStringLiteral("NotAFolder")));
    EXPECT_EQ(guard.acquire(), Result::CannotLock);
    EXPECT_TRUE(guard.refusalText(Result::CannotLock).startsWith(QStringLiteral("Cannot write in the program folder")));
}

} // namespace
