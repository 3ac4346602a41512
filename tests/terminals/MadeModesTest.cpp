// What the terminal side writes in the program folder (photos in AttPic/, the traffic log in Log/)
// is writable by its owner alone, also below a default access list that gives another user write.

#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"
#include "support/WritableByOthers.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/photos/PhotoStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using namespace terminals;

class MadeModesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        TrafficLog::instance().setEnableLog(false);
        TrafficLog::instance().applySettings(core::TBaseSet{});
        ::umask(m_umask);
    }

    // Two terminals' photos, one saved twice, and a day of traffic: nothing made may be written by
    // group or others.
    void writePhotosAndTraffic()
    {
        const QString root = QDir::cleanPath(folder.path());
        QDir(folder.file(QStringLiteral("Log"))).removeRecursively();
        const QSet<QString> before = testsupport::entriesBelow(root);
        const QString key = QStringLiteral("000000002A0001E240");
        ASSERT_TRUE(PhotoStore::inProgramFolder(7).save(key, "first"));
        ASSERT_TRUE(PhotoStore::inProgramFolder(7).save(key, "again"));
        ASSERT_TRUE(PhotoStore::inProgramFolder(8).save(key, "door"));
        TrafficLog::instance().setEnableLog(true);
        TrafficLog::instance().request(QByteArray::fromHex("a501"));
        ASSERT_TRUE(QFileInfo(TrafficLog::filePath(clock.now().date())).isFile());
        ASSERT_TRUE(QFileInfo(folder.file(QStringLiteral("AttPic/7/000000002A0001E240.jpg"))).isFile());
        EXPECT_EQ(testsupport::madeWritableByOthers(root, before), QStringList());
    }

    mode_t m_umask = ::umask(022);
    testsupport::TempProgramFolder folder;
    platform::ManualClock clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))};
};

TEST_F(MadeModesTest, UnderADefaultListGivingAnotherUserWritePhotosAndTrafficAreTheOwnersAlone)
{
    switch (testsupport::giveNobodyDefaultWrite(folder.path())) {
    case testsupport::AclWrite::Done: break;
    case testsupport::AclWrite::NotSupported: GTEST_SKIP() << "the file system keeps no access lists";
    case testsupport::AclWrite::Failed: FAIL() << "cannot set the default access list";
    }
    writePhotosAndTraffic();
}

TEST_F(MadeModesTest, UnderUmask002PhotosAndTrafficAreTheOwnersAlone)
{
    ::umask(002);
    writePhotosAndTraffic();
}

} // namespace
