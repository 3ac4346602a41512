// What a killed restore or backup leaves (its ".part" copies, its temporary folders) is removed by a
// later run once the process that marked it has ended, and nothing else is: a running process's
// copies, another user's, and every other name stay.

#include "core/database/LeftoverFiles.h"
#include "platform/IniFile.h"
#include "support/AccessListEdit.h"
#include "support/AnotherUser.h"
#include "support/EndedRunMark.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::endedRunMark;

TEST(LeftoverFiles, OnlyThisUsersCopiesOfEndedRunsGo)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted());
    const QString childMark = RunMarkOf(running.processId());
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(childMark.isEmpty());
    ASSERT_FALSE(deadMark.isEmpty());
    // This process's id with another start time: a process that had the id before.
    const QString reusedMark = RunMark().section(QLatin1Char('-'), 0, 1) + QLatin1Char('-')
        + QString::number(RunMark().section(QLatin1Char('-'), 2).toULongLong() + 1);
    // The ended run's id and start on another computer sharing the folder: it may still run there.
    const QString host = deadMark.section(QLatin1Char('-'), 0, 0);
    const QString otherHostsMark =
        (host == QLatin1String("0badf00d") ? QStringLiteral("0badf00e") : QStringLiteral("0badf00d")) + QLatin1Char('-')
        + deadMark.section(QLatin1Char('-'), 1);

    const QString copy = QStringLiteral(".Palvenora.db.%1.0123456789ab.part");
    const QString restoreFolder = QStringLiteral("palvenora-restore-%1-aB3xYz");
    const QStringList gone{copy.arg(deadMark),
                           copy.arg(deadMark) + QStringLiteral("-journal"),
                           copy.arg(deadMark) + QStringLiteral("-wal"),
                           QStringLiteral(".Palvenora.db.dat.%1.00000000ffff.part").arg(deadMark),
                           copy.arg(reusedMark),
                           restoreFolder.arg(deadMark)};
    const QStringList kept{copy.arg(RunMark()),
                           copy.arg(childMark),
                           restoreFolder.arg(RunMark()),
                           restoreFolder.arg(childMark),
                           copy.arg(otherHostsMark),
                           restoreFolder.arg(otherHostsMark),
                           QStringLiteral(".Palvenora.db.0123456789ab.part"), // no mark: not known as a run's
                           QStringLiteral("Palvenora.db"),
                           QStringLiteral("palvenora-pg.Ab12Cd"),
                           QStringLiteral("palvenora-xdg.Ab12Cd"),
                           QStringLiteral("palvenora-office.Ab12Cd"),
                           QStringLiteral("palvenora-restore-%1").arg(deadMark)};
    for (const QString &name : gone + kept) {
        const QString path = folder.filePath(name);
        if (name.startsWith(QLatin1String("palvenora-"))) {
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // A link under a run's name to a folder elsewhere.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(elsewhere.filePath(QStringLiteral("kept"))));
    const QString link =
        folder.filePath(restoreFolder.arg(deadMark).replace(QLatin1String("aB3xYz"), QLatin1String("LiNk00")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));

    SweepLeftovers({folder.path()});

    for (const QString &name : gone)
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("kept"))));
    running.kill();
    running.waitForFinished();
}

using testsupport::asAnotherUser;
using testsupport::kNobody;

// Another user's copy of an ended run is that user's to remove; this user's beside it goes.
TEST(LeftoverFiles, AnotherUsersCopyOfAnEndedRunStays)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(deadMark.isEmpty());
    const QString own = folder.filePath(QStringLiteral(".Palvenora.db.%1.0123456789ab.part").arg(deadMark));
    const QString others = folder.filePath(QStringLiteral(".Palvenora.other.%1.0123456789ab.part").arg(deadMark));
    for (const QString &path : {own, others}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kNobody, kNobody), 0);

    SweepLeftovers({folder.path()});

    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo::exists(others));
}

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

bool exchange(const QString &a, const QString &b)
{
    return ::renameat2(AT_FDCWD, local(a).constData(), AT_FDCWD, local(b).constData(), RENAME_EXCHANGE) == 0;
}

void makeFiles(const QString &folder, int count)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/file%2").arg(folder).arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
}

// The swept folder as the program makes it, also where the umask lets the group write (002).
bool ownFolderWhateverTheUmask(const QString &folder)
{
    return ::chmod(local(folder).constData(), 0755) == 0;
}

int filesIn(const QString &folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

struct Shared {
    const char *what;
    mode_t mode;
    gid_t group;
    bool othersRename;
    const char *accessList = nullptr; // set after the mode
};

// In a folder where another user may rename the operator's folders (writable by others and not
// sticky), no name tells whose a folder is: another user renames one of the operator's folders to
// a leftover's name, or swaps a leftover with a link to another of the operator's folders while the
// sweep runs. Nothing of the operator's goes there; the sticky bit holds other users back.
void expectNothingOfTheOperatorsGoes(const Shared &c)
{
    SCOPED_TRACE(c.what);
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(deadMark.isEmpty());
    const testsupport::TempProgramFolder program; // its err.log
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    ASSERT_TRUE(QFile::setPermissions(top.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString shared = top.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chown(local(shared).constData(), 0, c.group), 0);
    ASSERT_EQ(::chmod(local(shared).constData(), c.mode), 0);
    if (c.accessList) {
        ASSERT_EQ(testsupport::setAccessList(shared, c.accessList), testsupport::AclWrite::Done);
    }
    const QString elsewhere = top.filePath(QStringLiteral("Photos"));
    const QString records = shared + QStringLiteral("/Records");
    const QString leftover = shared + QStringLiteral("/palvenora-restore-%1-Lft0v3").arg(deadMark);
    const QString disguised = shared + QStringLiteral("/palvenora-restore-%1-abcdef").arg(deadMark);
    const QString bait = shared + QStringLiteral("/bait");
    makeFiles(elsewhere, 20);
    makeFiles(records, 5);
    ASSERT_TRUE(QDir().mkpath(leftover));
    QFile leftoverFile(leftover + QStringLiteral("/copy"));
    ASSERT_TRUE(leftoverFile.open(QIODevice::WriteOnly));
    leftoverFile.close();

    bool renamed = false;
    asAnotherUser([&] {
        renamed = ::rename(local(records).constData(), local(disguised).constData()) == 0;
        ::symlink(local(elsewhere).constData(), local(bait).constData());
    }).join();
    EXPECT_EQ(renamed, c.othersRename);
    std::atomic<bool> done{false};
    std::thread swapping = asAnotherUser([&] {
        while (!done)
            exchange(leftover, bait);
    });
    for (int sweep = 0; sweep < 200; ++sweep)
        SweepLeftovers({shared});
    done = true;
    swapping.join();

    EXPECT_EQ(filesIn(elsewhere), 20);
    EXPECT_EQ(filesIn(renamed ? disguised : records), 5);
    const bool leftoverKept =
        QFileInfo::exists(leftover + QStringLiteral("/copy")) || QFileInfo::exists(bait + QStringLiteral("/copy"));
    EXPECT_EQ(leftoverKept, c.othersRename) << "where others may rename, nothing is removed";
    const platform::IniFile errLog(program.file(QStringLiteral("err.log")));
    const QString said = errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("err"));
    EXPECT_EQ(said.contains(shared), c.othersRename) << said.toStdString();
    EXPECT_EQ(errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("lsttime")), QString())
        << "said once, not at each sweep";
}

TEST(LeftoverFiles, WhereOthersMayRenameTheOperatorsNamesNothingOfTheOperatorsGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's moves need root to be made";
    const Shared cases[] = {
        {"writable by all", 0777, 0, true},
        {"writable by a group of other users", 0770, kNobody, true},
        {"writable by all, sticky", 01777, 0, false},
    };
    for (const Shared &c : cases)
        expectNothingOfTheOperatorsGoes(c);
}

TEST(LeftoverFiles, WhereAnAccessListEntryLetsAnotherUserRenameNothingOfTheOperatorsGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's moves need root to be made";
    {
        QTemporaryDir probe;
        ASSERT_TRUE(probe.isValid());
        const testsupport::AclWrite written =
            testsupport::setAccessList(probe.path(), "u::rwx,g::r-x,o::r-x,u:65534:r-x");
        if (written == testsupport::AclWrite::NotSupported)
            GTEST_SKIP() << "the file system of " << probe.path().toStdString() << " keeps no access lists";
        ASSERT_EQ(written, testsupport::AclWrite::Done);
    }
    expectNothingOfTheOperatorsGoes(
        {"private modes, an access-list entry for another user", 0755, 0, true, "u::rwx,g::r-x,o::r-x,u:65534:rwx"});
}

// What a child with mounts of its own reported.
struct ChildRun {
    bool ran = false;         // `act` ran and reported nothing wrong
    bool noNamespace = false; // no mount namespace could be made here
    std::string says;
};

constexpr int kNoNamespace = 77;

bool writeProcFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        ::close(fd);
    return written;
}

// Runs `act` in a child process whose mounts are its own (a private mount namespace; for an
// ordinary user, inside a user namespace that maps only that user), so that what it mounts ends
// with it. `act` returns what went wrong, or nothing.
template <typename Act> ChildRun inPrivateMounts(Act act)
{
    ChildRun run;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        run.says = "no pipe";
        return run;
    }
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const auto end = [&](int code, const std::string &what) {
            (void)!::write(report[1], what.data(), what.size());
            ::_exit(code);
        };
        if (::unshare(CLONE_NEWNS) != 0) {
            const std::string asRoot = std::strerror(errno);
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
                || !writeProcFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
                || !writeProcFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
                end(kNoNamespace,
                    "no mount namespace can be made here (" + asRoot + "; in a user namespace: " + std::strerror(errno)
                        + ")");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            end(kNoNamespace, std::string("the mounts cannot be made private: ") + std::strerror(errno));
        const std::string wrong = act();
        end(wrong.empty() ? 0 : 1, wrong);
    }
    ::close(report[1]);
    char buffer[512];
    for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;)
        run.says.append(buffer, size_t(got));
    ::close(report[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        run.says += " (the child did not end by itself)";
        return run;
    }
    run.ran = WEXITSTATUS(status) == 0;
    run.noNamespace = WEXITSTATUS(status) == kNoNamespace;
    return run;
}

// One of the operator's folders bound into an ended run's leftover folder, or onto its name, is
// a mount on the same file system (the same st_dev): it is left with every file below it, while
// the leftover's own copies beside it go.
TEST(LeftoverFiles, AMountInOrOnALeftoverFolderIsLeftWithAllBelowIt)
{
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(deadMark.isEmpty());
    struct Bound {
        const char *what;
        bool inside;
    };
    for (const Bound &c : {Bound{"inside the leftover folder", true}, Bound{"onto the leftover's name", false}}) {
        SCOPED_TRACE(c.what);
        const testsupport::TempProgramFolder program; // its err.log
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString swept = top.filePath(QStringLiteral("swept"));
        const QString photos = top.filePath(QStringLiteral("Photos"));
        const QString leftover = swept + QStringLiteral("/palvenora-restore-%1-Lft0v3").arg(deadMark);
        makeFiles(photos, 50);
        makeFiles(photos + QStringLiteral("/sub"), 3);
        makeFiles(leftover, 2);
        ASSERT_TRUE(ownFolderWhateverTheUmask(swept));
        const QString target = c.inside ? leftover + QStringLiteral("/bound") : leftover;
        ASSERT_TRUE(QDir().mkpath(target));

        const ChildRun run = inPrivateMounts([&]() -> std::string {
            if (::mount(local(photos).constData(), local(target).constData(), nullptr, MS_BIND, nullptr) != 0)
                return std::string("the bind mount failed: ") + std::strerror(errno);
            SweepLeftovers({swept});
            return {};
        });
        if (run.noNamespace)
            GTEST_SKIP() << run.says;
        ASSERT_TRUE(run.ran) << run.says;

        EXPECT_EQ(filesIn(photos), 50);
        EXPECT_EQ(filesIn(photos + QStringLiteral("/sub")), 3);
        if (c.inside) {
            EXPECT_EQ(filesIn(leftover), 0) << "the leftover's own copies beside the mount";
        }
        const QString said = platform::IniFile(program.file(QStringLiteral("err.log")))
                                 .readString(QStringLiteral("Leftovers"), QStringLiteral("err"));
        EXPECT_TRUE(said.contains(leftover)) << said.toStdString();
    }
}

// The walk through a leftover folder holds a handle and a stack frame a level: it goes
// LeftoverFolderDepth levels down and no further. A deeper tree is left, and err.log names it once
// however often the sweep meets it.
TEST(LeftoverFiles, ALeftoverTreeDeeperThanTheWalkIsLeftAndNamedOnce)
{
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(deadMark.isEmpty());
    struct Depth {
        const char *what;
        int levels;
        bool left;
    };
    const Depth cases[] = {
        {"as deep as the walk goes", LeftoverFolderDepth, false},
        {"a level deeper", LeftoverFolderDepth + 1, true},
        {"a thousand levels", 1000, true},
    };
    for (const Depth &c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempProgramFolder program; // its err.log
        QTemporaryDir swept;
        ASSERT_TRUE(swept.isValid());
        const QString leftover = swept.filePath(QStringLiteral("palvenora-restore-%1-Lft0v3").arg(deadMark));
        QString deepest = leftover;
        for (int level = 0; level < c.levels; ++level)
            deepest += QStringLiteral("/d");
        makeFiles(deepest, 1);
        makeFiles(leftover, 1);

        for (int start = 0; start < 3; ++start)
            SweepLeftovers({swept.path()});

        EXPECT_EQ(QFileInfo::exists(leftover), c.left);
        EXPECT_EQ(filesIn(deepest), c.left ? 1 : 0);
        const platform::IniFile errLog(program.file(QStringLiteral("err.log")));
        const QString said = errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("err"));
        EXPECT_EQ(said.contains(leftover), c.left) << said.toStdString();
        EXPECT_EQ(errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("lsttime")), QString())
            << "said once, not at each sweep";
    }
}

// What takes a leftover folder's name after the sweep has opened and checked it: the sweep goes on
// with the folder it opened, never follows the name to a link's target or to another folder.
TEST(LeftoverFiles, AFolderIsRemovedThroughItsCheckedHandleNeverByItsName)
{
    const QString deadMark = endedRunMark();
    ASSERT_FALSE(deadMark.isEmpty());
    struct Swap {
        const char *what;
        bool link;
    };
    for (const Swap &c : {Swap{"a link to another folder", true}, Swap{"another folder", false}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir top;
        ASSERT_TRUE(top.isValid());
        const QString swept = top.filePath(QStringLiteral("swept"));
        const QString elsewhere = top.filePath(QStringLiteral("Photos"));
        const QString name = QStringLiteral("palvenora-restore-%1-Lft0v3").arg(deadMark);
        const QString leftover = swept + QLatin1Char('/') + name;
        const QString other = swept + QStringLiteral("/other");
        makeFiles(elsewhere, 20);
        makeFiles(leftover + QStringLiteral("/inner"), 3);
        makeFiles(leftover, 3);
        ASSERT_TRUE(ownFolderWhateverTheUmask(swept));
        if (c.link)
            ASSERT_TRUE(QFile::link(elsewhere, other));
        else
            makeFiles(other, 20);

        QStringList probed;
        SetLeftoverRemovalProbe([&](const QString &probedName) {
            probed << probedName;
            EXPECT_TRUE(exchange(leftover, other));
        });
        SweepLeftovers({swept});
        SetLeftoverRemovalProbe(nullptr);

        EXPECT_EQ(probed, QStringList{name});
        EXPECT_EQ(filesIn(elsewhere), 20);
        if (!c.link) {
            EXPECT_EQ(filesIn(leftover), 20) << "the folder now under the leftover's name";
        }
        EXPECT_TRUE(QDir(other).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "the folder that was checked is emptied where it went";
    }
}

// The names the program gives its copies and folders carry the run's mark the sweep reads.
TEST(LeftoverFiles, ThisRunsNamesCarryItsMark)
{
    EXPECT_EQ(RunMark(), RunMarkOf(::getpid()));
    EXPECT_EQ(RunMark().section(QLatin1Char('-'), 1, 1), QString::number(::getpid()));
    EXPECT_TRUE(RunTemporaryFolderTemplate().endsWith(QStringLiteral("/palvenora-restore-") + RunMark()
                                                      + QStringLiteral("-XXXXXX")));
}

} // namespace
