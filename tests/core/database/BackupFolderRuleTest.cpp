// A backup holds every person and password hash: it is written only into a folder, and below
// folders, that no other user can change, since whoever may change BackUp/ could replace the copy
// or read it. A refused backup writes nothing there and tells the operator how to mend the folder.

#include "core/database/BackupDatabase.h"
#include "core/database/BackupFiles.h"
#include "core/database/FolderRule.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/BackupRestoreRuns.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;

const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 0));

class BackupFolderRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QString());
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        ini = openAttIni();
    }
    void TearDown() override
    {
        // The temporary folder goes with whatever its modes were made.
        ::chmod(QFile::encodeName(programFolder()).constData(), 0700);
    }

    BackupReport backUp()
    {
        return testsupport::backUpWaiting(*ini, {database.info(), [] { return false; }, QStringLiteral("Back up")});
    }
    QString programFolder() { return QFileInfo(database.folder().path()).canonicalFilePath(); }
    QString backUpFolder() { return programFolder() + QStringLiteral("/BackUp"); }
    QStringList filesInBackUp() const
    {
        return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QString errLogged()
    {
        const platform::IniFile errLog(database.folder().file(QStringLiteral("err.log")));
        return errLog.readString(QStringLiteral("BackupDataBase"), QStringLiteral("err"));
    }

    testsupport::SchemaDatabase database{Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    std::unique_ptr<platform::IniFile> ini;
};

bool setMode(const QString &folder, mode_t mode)
{
    return ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
}

// "chmod go-w folder"
bool takeOthersWrite(const QString &folder)
{
    struct stat info {};
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && setMode(folder, info.st_mode & 07755);
}

TEST_F(BackupFolderRuleTest, ABackupIsWrittenOnlyWhereNoOtherUserCanChangeTheFolder)
{
    const QString folder = backUpFolder();
    const QString program = programFolder();
    const struct {
        const char *name;
        mode_t programMode;
        mode_t backUpMode; // 0: BackUp/ missing, made by the backup
        QString refused;   // the folder named; empty: the backup is written
        const char *mode;
    } cases[] = {
        {"BackUp/ open to everybody", 0700, 0777, folder, "0777"},
        {"a folder above it open to everybody, without the sticky bit", 0777, 0, program, "0777"},
        {"a sticky folder open to everybody above a BackUp/ of its own", 01777, 0755, QString(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        if (c.backUpMode) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(setMode(folder, c.backUpMode));
        }
        ASSERT_TRUE(setMode(program, c.programMode));
        ui.progressLines.clear();

        const BackupReport report = backUp();
        if (c.refused.isEmpty()) {
            EXPECT_EQ(report.outcome, BackupOutcome::Done) << report.error.toStdString();
            EXPECT_EQ(filesInBackUp(), QStringList{QStringLiteral("20260304.db")});
            continue;
        }
        EXPECT_EQ(report.outcome, BackupOutcome::Failed);
        EXPECT_TRUE(report.error.contains(c.refused)) << report.error.toStdString();
        EXPECT_TRUE(errLogged().contains(c.refused)) << errLogged().toStdString();
        const QString said = ui.progressLines.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(
            QStringLiteral("其他用户可以写入文件夹 %1（权限 %2，所有者：%3），他们可以替换或读取其中的备份")
                .arg(c.refused, QLatin1String(c.mode), userLabel(::geteuid()))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("请执行 chmod go-w %1。").arg(c.refused))) << said.toStdString();
        EXPECT_EQ(ui.progressStepText, QStringLiteral("备份数据库失败！"));
        EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();

        // The mend the operator is given is enough.
        ASSERT_TRUE(takeOthersWrite(c.refused));
        const BackupReport mended = backUp();
        EXPECT_EQ(mended.outcome, BackupOutcome::Done) << mended.error.toStdString();
        EXPECT_EQ(filesInBackUp(), QStringList{QStringLiteral("20260304.db")});
    }
}

// Said in the operator's language.
TEST_F(BackupFolderRuleTest, TheRefusalIsSaidInEnglish)
{
    ASSERT_TRUE(QDir().mkpath(backUpFolder()));
    ASSERT_TRUE(setMode(backUpFolder(), 0777));
    setCurrentLanguage(QStringLiteral("English"));
    const BackupReport report = backUp();
    setCurrentLanguage(QString());
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    EXPECT_TRUE(ui.progressLines.join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Other users may write in the folder %1 (mode 0777, owner: %2): they "
                                             "could replace or read the backup there, so no backup was written. Run "
                                             "chmod go-w %1.")
                                  .arg(backUpFolder(), userLabel(::geteuid()))))
        << ui.progressLines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(BackupFolderRuleTest, ABackUpFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing BackUp/ to another user takes root";
    const QString folder = backUpFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(setMode(folder, 0755));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    const BackupReport report = backUp();
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    const QString said = ui.progressLines.join(QLatin1Char('\n'));
    EXPECT_TRUE(
        said.contains(QStringLiteral("文件夹 %1（权限 0755，所有者：%2）属于另一个用户").arg(folder, userLabel(65534))))
        << said.toStdString();
    EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();

    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    EXPECT_EQ(backUp().outcome, BackupOutcome::Done);
}

} // namespace
