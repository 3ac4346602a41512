// The pieces of the start-up that need no window: the main window's size by screen, the working
// folders and the updater swap (the single-instance lock: SingleInstanceTest.cpp).

#include "core/startup/WindowSizing.h"
#include "core/startup/WorkFolders.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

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
