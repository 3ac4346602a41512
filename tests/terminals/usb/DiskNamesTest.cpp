// Names on the disk in any letter case, the machine folders, the backup file lists, and which
// block devices count as removable.

#include "support/QtPrinters.h"
#include "support/UsbDiskFixture.h"
#include "terminals/usb/DiskNames.h"
#include "terminals/usb/RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace terminals::usb;

namespace {

// Reduces each full path to its last component, so expectations name files without the fixture's
// temporary root. The order of the list is kept.
QStringList names(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

} // namespace

// FindEntry matches names in any letter case: "QUELT-C" finds the folder "Quelt-C" and "YG" finds
// "yg". When nothing matches, the result is an empty string.
TEST(UsbDiskNames, FoundInAnyCaseExactSpellingFirst)
{
    testsupport::UsbDiskFixture disk;
    disk.write(QStringLiteral("Quelt-C/yg"), "x");
    disk.write(QStringLiteral("bak.YG5"), "x");
    EXPECT_EQ(FindEntry(disk.root(), QStringLiteral("QUELT-C")), disk.path(QStringLiteral("Quelt-C")));
    EXPECT_EQ(FindEntry(disk.path(QStringLiteral("Quelt-C")), QStringLiteral("YG")), disk.path(QStringLiteral("Quelt-C/yg")));
    EXPECT_EQ(FindEntry(disk.root(), QStringLiteral("records.csv")), QString());
    // Replacing goes to the existing name; a new file takes the name as given.
    EXPECT_EQ(TargetPath(disk.root(), QStringLiteral("BAK.YG5")), disk.path(QStringLiteral("bak.YG5")));
    EXPECT_EQ(TargetPath(disk.root(), QStringLiteral("BAK.YG2")), disk.path(QStringLiteral("BAK.YG2")));
    // Now "bak.YG5" and "BAK.YG5" exist side by side, so the lookup must prefer the entry spelled
    // exactly as asked over the one in the other case.
    disk.write(QStringLiteral("BAK.YG5"), "y");
    EXPECT_EQ(FindEntry(disk.root(), QStringLiteral("BAK.YG5")), disk.path(QStringLiteral("BAK.YG5")));
}

TEST(UsbDiskNames, MachineFoldersAndTheirNumbers)
{
    testsupport::UsbDiskFixture disk;
    // Of these, the list keeps only the all-digit folders "3", "12" and "0042". "x7" and "Quelt-C"
    // hold other characters, and the eleven-digit "12345678901" is left out as well.
    for (const char *folder : {"12", "3", "12345678901", "x7", "Quelt-C", "0042"})
        QDir(disk.root()).mkpath(QString::fromLatin1(folder));
    disk.write(QStringLiteral("99"), "a file, not a folder");
    // The expected order is by number (3 < 12 < 42), not by text, where "0042" would come first
    // and "3" last.
    EXPECT_EQ(names(MachineFolders(disk.root())), (QStringList{QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("0042")}));
    // The number comes from the parent folder with leading zeros dropped, so "0042" gives 42. A
    // folder that is not a machine number gives nullopt.
    EXPECT_EQ(MachineNumberOfFile(disk.path(QStringLiteral("0042/BAK.KQ"))), 42);
    EXPECT_EQ(MachineNumberOfFile(disk.path(QStringLiteral("Quelt-C/1KQ"))), std::nullopt);
}

TEST(UsbDiskNames, BackupFileListsLeaveOutTheFixedNames)
{
    testsupport::UsbDiskFixture disk;
    // Each kind has files of other names plus fixed names ("bak.kq", "bak.yg5", "BAK.YG",
    // "bak.zw") that the lists must leave out. "other" fits no kind.
    for (const char *file : {"1KQ", "bak.kq", "kq2.dat", "YG", "bak.yg5", "BAK.YG", "ab-yg", "ZW", "bak.zw", "other"})
        disk.write(QStringLiteral("Quelt-C/") + QString::fromLatin1(file), "x");
    const QString folder = disk.path(QStringLiteral("Quelt-C"));
    EXPECT_EQ(names(BackupFiles(BackupFileKind::Records, folder)), (QStringList{QStringLiteral("1KQ"), QStringLiteral("kq2.dat")}));
    EXPECT_EQ(names(BackupFiles(BackupFileKind::Users, folder)), (QStringList{QStringLiteral("YG"), QStringLiteral("ab-yg")}));
    EXPECT_EQ(names(BackupFiles(BackupFileKind::Templates, folder)), (QStringList{QStringLiteral("ZW")}));
    // The template file that goes with a user file is looked up next to it: "YG" pairs with "ZW",
    // while "ab-yg" has no partner and gives an empty string.
    EXPECT_EQ(CompanionTemplateFile(disk.path(QStringLiteral("Quelt-C/YG"))), disk.path(QStringLiteral("Quelt-C/ZW")));
    EXPECT_EQ(CompanionTemplateFile(disk.path(QStringLiteral("Quelt-C/ab-yg"))), QString());
}

TEST(UsbRemovableDrives, FlagOfTheDeviceOrOfItsDisk)
{
    QTemporaryDir sys;
    // Writes the removable flag file of one sysfs-like folder. A failed ASSERT here leaves only
    // the lambda, not the test.
    const auto flag = [&sys](const QString &folder, const char *value) {
        QDir().mkpath(sys.filePath(folder));
        QFile f(sys.filePath(folder + QStringLiteral("/removable")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value);
    };
    flag(QStringLiteral("devices/sdb"), "1\n");
    QDir().mkpath(sys.filePath(QStringLiteral("devices/sdb/sdb1")));
    flag(QStringLiteral("devices/sda"), "0\n");
    QDir().mkpath(sys.filePath(QStringLiteral("devices/sda/sda1")));
    QDir().mkpath(sys.filePath(QStringLiteral("block")));
    for (const char *dev : {"sda", "sda1", "sdb", "sdb1"}) {
        const QString name = QString::fromLatin1(dev);
        // Disks (three letters) link straight to devices/sdX. Partitions link to the subfolder of
        // their disk, e.g. sdb1 to devices/sdb/sdb1, which has no flag of its own.
        const QString target = sys.filePath(QStringLiteral("devices/") + (name.size() == 3 ? name : name.left(3) + QLatin1Char('/') + name));
        ASSERT_TRUE(QFile::link(target, sys.filePath(QStringLiteral("block/") + name)));
    }
    const QString block = sys.filePath(QStringLiteral("block"));
    // The partition sdb1 has no removable file, so its disk's "1" decides. A "/dev/" prefix and a
    // bare name are both accepted.
    EXPECT_TRUE(IsRemovableBlockDevice(QStringLiteral("/dev/sdb1"), block));
    EXPECT_TRUE(IsRemovableBlockDevice(QStringLiteral("sdb"), block));
    // sda's flag is "0". nvme0n1 has no entry under block and tmpfs is no device, so both count as
    // not removable.
    EXPECT_FALSE(IsRemovableBlockDevice(QStringLiteral("/dev/sda1"), block));
    EXPECT_FALSE(IsRemovableBlockDevice(QStringLiteral("/dev/nvme0n1"), block));
    EXPECT_FALSE(IsRemovableBlockDevice(QStringLiteral("tmpfs"), block));
}
