// The pieces of the start-up that need no window: the single-instance lock, the main window's
// size by screen, the working folders and the updater swap.

#include "core/database/DbConnection.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/WindowSizing.h"
#include "core/startup/WorkFolders.h"
#include "platform/IniFile.h"
#include "support/EndBound.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using core::SingleInstanceGuard;

TEST(SingleInstanceTest, ASecondCopyFindsTheFirstRunningUntilItEnds)
{
    testsupport::TempProgramFolder folder;
    auto first = std::make_unique<SingleInstanceGuard>();
    EXPECT_EQ(first->acquire(), SingleInstanceGuard::Result::Acquired);
    EXPECT_EQ(first->lockFilePath(), folder.path() + QStringLiteral("Att_2010-04-28.lock"));

    SingleInstanceGuard second;
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    EXPECT_EQ(first->acquire(), SingleInstanceGuard::Result::Acquired); // the holder is not disturbed

    first.reset();
    EXPECT_EQ(second.acquire(), SingleInstanceGuard::Result::Acquired);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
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
        const QString lock = folder.file(QStringLiteral("Att_2010-04-28.lock"));
        folder.writeFile(QStringLiteral("Att_2010-04-28.lock"), c.contents);
        ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0666), 0);
        SingleInstanceGuard guard;
        EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::Acquired);
        EXPECT_EQ(modeOf(lock), 0600u);
        EXPECT_EQ(SingleInstanceGuard().acquire(), SingleInstanceGuard::Result::AlreadyRunning);
    }
}

// The program itself, killed while it holds the lock: the next copy starts.
TEST(SingleInstanceTest, TheLockOfAKilledCopyIsTakenOver)
{
    testsupport::TempProgramFolder folder;
    const QString program = folder.file(QStringLiteral("palvenora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PALVENORA_PROGRAM_DIR "/palvenora"), program));
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
    // No first-run wizard; a database it opens, so that it waits at its login.
    folder.writeFile(QStringLiteral("Att.ini"), "[System]\nfirstTime=2026-01-01 00:00:00\n");
    core::DbConnectionInfo database;
    database.database = folder.file(QStringLiteral("DB/Palvenora.db"));
    ASSERT_TRUE(core::openDatabase(database, QStringLiteral("made"), core::MissingSqliteFile::Create).ok);
    core::closeDatabase(QStringLiteral("made"));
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
    SingleInstanceGuard next;
    ASSERT_EQ(next.acquire(), SingleInstanceGuard::Result::AlreadyRunning);

    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(next.lockFilePath())) << "a killed copy leaves its file";
    EXPECT_EQ(next.acquire(), SingleInstanceGuard::Result::Acquired);
}

TEST(SingleInstanceTest, AFolderWhereNoLockCanBeMadeIsReportedAsSuch)
{
    testsupport::TempProgramFolder folder;
    folder.writeFile(QStringLiteral("NotAFolder"), "x");
    SingleInstanceGuard guard(folder.file(QStringLiteral("NotAFolder")));
    EXPECT_EQ(guard.acquire(), SingleInstanceGuard::Result::CannotLock);
}

TEST(WindowSizingTest, SmallScreensMaximiseAndWideOnesGrowByHalfTheExtraWithinTheAvailablePart)
{
    struct Case {
        QSize screen;
        QSize available;
        bool maximised;
        QSize size;
    };
    const Case cases[] = {
        {{1366, 768}, {1366, 728}, true, {}},
        {{1280, 1024}, {1280, 1024}, true, {}},
        {{1024, 600}, {1024, 560}, true, {}},
        {{1920, 1080}, {1920, 1080}, false, {1305, 898}},
        {{1920, 1080}, {1920, 850}, false, {1305, 850}}, // a tall panel: the available height
        {{2560, 1440}, {2560, 1400}, false, {1625, 1078}},
        {{2560, 1440}, {1200, 1400}, false, {1200, 1078}}, // panels at the side: the available width
        {{3000, 800}, {3000, 800}, false, {1845, 740}},    // height capped at the screen less 60
        {{1367, 700}, {1367, 700}, false, {1028, 640}},    // (1367-1366)/2 = 0; (700-768)/2 = -34 truncated; cap 640
    };
    for (const Case &c : cases) {
        const core::StartupWindowSize result = core::startupWindowSize(c.screen, c.available);
        EXPECT_EQ(result.maximised, c.maximised) << c.screen.width() << "x" << c.screen.height();
        if (!c.maximised) {
            EXPECT_EQ(result.size, c.size) << c.screen.width() << "x" << c.screen.height();
        }
    }
}

TEST(WorkFoldersTest, MissingFoldersAreMadeAndAFileInTheWayIsReported)
{
    testsupport::TempProgramFolder folder;
    QDir(folder.path()).removeRecursively(); // not even the program folder's own folders
    QDir().mkpath(folder.path());
    ASSERT_TRUE(core::CreateWorkFolders().ok);
    for (const QString &name : core::workFolderNames())
        EXPECT_TRUE(QFileInfo(folder.file(name)).isDir()) << name.toStdString();
    EXPECT_TRUE(core::CreateWorkFolders().ok); // existing folders are fine

    QDir(folder.file(QStringLiteral("Text"))).removeRecursively();
    folder.writeFile(QStringLiteral("Text"), "a file where the folder belongs");
    const core::WorkFoldersResult result = core::CreateWorkFolders();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedFolder, folder.file(QStringLiteral("Text")));
}

TEST(WorkFoldersTest, AWaitingUpdaterReplacesTheOldOneOrTakesItsPlace)
{
    testsupport::TempProgramFolder folder;
    const auto read = [&](const char *name) {
        QFile file(folder.file(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    EXPECT_TRUE(core::SwapUpdater()); // nothing waiting: nothing happens
    EXPECT_EQ(read("Update.exe"), "<missing>");

    folder.writeFile(QStringLiteral("Update.exe.tmp"), "new");
    EXPECT_TRUE(core::SwapUpdater());
    EXPECT_EQ(read("Update.exe"), "new");
    EXPECT_EQ(read("Update.exe.tmp"), "<missing>");

    folder.writeFile(QStringLiteral("Update.exe.tmp"), "newer");
    EXPECT_TRUE(core::SwapUpdater());
    EXPECT_EQ(read("Update.exe"), "newer");
    EXPECT_EQ(read("Update.exe.tmp"), "<missing>");
}

} // namespace
