// A backup holds every person and password hash: it is written only into a folder, and below
// folders, that no other user can change, since whoever may change BackUp/ could replace the copy
// or read it. A refused backup writes nothing there (BackUp/ itself is not made) and names the
// folders at fault.

#include "core/database/BackupDatabase.h"
#include "core/database/BackupFiles.h"
#include "core/database/FolderRule.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/AccessListEdit.h"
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

// The backup file is named after this day as yyyyMMdd plus .db, the 20260304.db expected below.
const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 0));
// What the progress window says before the folders that fail.
const QString kRefusedLead = QStringLiteral("未写入备份：以下文件夹可能被其他用户更改，他们可以替换或读取其中的备份。");

class BackupFolderRuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty language selects the default texts kRefusedLead is written in; the English
        // tests set it back to this.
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
    // Taken canonical, so that comparing text against the named folders is not thrown off by a
    // link in the temporary path.
    QString programFolder() { return QFileInfo(database.folder().path()).canonicalFilePath(); }
    QString backUpFolder() { return programFolder() + QStringLiteral("/BackUp"); }
    QStringList filesInBackUp() const
    {
        return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // The same err.log layout the log tests check: the last failure's message under the
    // BackupDataBase section.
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
    // The mask 07755 keeps every bit except group and other write: 0777 becomes 0755 and 01777
    // becomes 01755.
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && setMode(folder, info.st_mode & 07755);
}

TEST_F(BackupFolderRuleTest, ABackupIsWrittenOnlyWhereNoOtherUserCanChangeTheFolder)
{
    const QString folder = backUpFolder();
    const QString program = programFolder();
    // A program folder open to everybody refuses the backup unless it is sticky. The sticky bit
    // keeps other users from renaming or removing the BackUp/ that belongs to us.
    const struct {
        const char *name;
        mode_t programMode;
        mode_t backUpMode; // 0: BackUp/ missing, made by the backup
        QString refused;   // the folder named; empty: the backup is written
        // The mode the message must show beside the named folder, in octal.
        const char *mode;
    } cases[] = {
        {"BackUp/ open to everybody", 0700, 0777, folder, "0777"},
        {"a folder above it open to everybody, without the sticky bit", 0777, 0, program, "0777"},
        {"a sticky folder open to everybody above a BackUp/ of its own", 01777, 0755, QString(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no BackUp/, or with one made in the case's mode.
        QDir(folder).removeRecursively();
        if (c.backUpMode) {
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(setMode(folder, c.backUpMode));
        }
        // Set after BackUp/ has been made inside it.
        ASSERT_TRUE(setMode(program, c.programMode));
        // Cleared so the checks read only this case's window lines.
        ui.progressLines.clear();

        const BackupReport report = backUp();
        if (c.refused.isEmpty()) {
            EXPECT_EQ(report.outcome, BackupOutcome::Done) << report.error.toStdString();
            EXPECT_EQ(filesInBackUp(), QStringList{QStringLiteral("20260304.db")});
            // A written backup needs no mend.
            continue;
        }
        EXPECT_EQ(report.outcome, BackupOutcome::Failed);
        EXPECT_TRUE(report.error.contains(c.refused)) << report.error.toStdString();
        EXPECT_TRUE(errLogged().contains(c.refused)) << errLogged().toStdString();
        const QString said = ui.progressLines.join(QLatin1Char('\n'));
        // The lead ends with a line break, and section() takes what follows it, where the folder
        // and its mode must appear.
        EXPECT_TRUE(said.contains(kRefusedLead + QLatin1Char('\n'))) << said.toStdString();
        EXPECT_TRUE(said.section(kRefusedLead, 1).contains(c.refused)) << said.toStdString();
        EXPECT_TRUE(said.section(kRefusedLead, 1).contains(QLatin1String(c.mode))) << said.toStdString();
        EXPECT_EQ(ui.progressStepText, QStringLiteral("备份数据库失败！"));
        EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();
        if (!c.backUpMode) {
            EXPECT_FALSE(QFileInfo::exists(folder)) << "a refused BackUp/ is not made";
        }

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
    // English is set only around the backup and reset before any check, so later tests see the
    // default language.
    setCurrentLanguage(QStringLiteral("English"));
    const BackupReport report = backUp();
    setCurrentLanguage(QString());
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    const QString said = ui.progressLines.join(QLatin1Char('\n'));
    const QString lead = QStringLiteral("No backup was written: other users may be able to change the folders below, "
                                        "and so replace or read the backup there.\n");
    EXPECT_TRUE(said.contains(lead)) << said.toStdString();
    EXPECT_TRUE(said.section(lead, 1).contains(backUpFolder())) << said.toStdString();
}

// An access-list entry gives another user write in BackUp/ although its mode bits do not show it.
TEST_F(BackupFolderRuleTest, AnAccessListEntryForAnotherUserRefusesTheBackup)
{
    ASSERT_TRUE(QDir().mkpath(backUpFolder()));
    ASSERT_TRUE(setMode(backUpFolder(), 0700));
    // The entry grants rwx to user 65534 while the mode set above stays 0700.
    const testsupport::AclWrite written =
        testsupport::setAccessList(backUpFolder(), "u::rwx,g::---,o::---,u:65534:rwx");
    // Skipped, not failed, on file systems that cannot hold the entry.
    if (written == testsupport::AclWrite::NotSupported)
        GTEST_SKIP() << "the file system keeps no access lists";
    ASSERT_EQ(written, testsupport::AclWrite::Done);

    const BackupReport report = backUp();
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    const QString said = ui.progressLines.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.section(kRefusedLead, 1).contains(backUpFolder())) << said.toStdString();
    EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();
}

// The copy is read from the database in place, and SQLite reads what lies beside it: where
// another user may change DB/ nothing is copied, and the window says which folder, in the
// operator's language.
TEST_F(BackupFolderRuleTest, ADatabaseFolderOpenToOthersIsNamedInTheWindow)
{
    const QString db = QFileInfo(database.info().sqliteFilePath()).canonicalPath();
    ASSERT_TRUE(setMode(db, 0777));
    setCurrentLanguage(QStringLiteral("English"));
    const BackupReport report = backUp();
    setCurrentLanguage(QString());
    // Restored here, because TearDown resets only the program folder, not the folder holding the
    // SQLite file.
    ASSERT_TRUE(setMode(db, 0700));
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    const QString said = ui.progressLines.join(QLatin1Char('\n'));
    const QString lead = QStringLiteral("The database was not backed up: other users may be able to change the "
                                        "folders below, where the database lies, and put files of their own beside "
                                        "it.\n");
    EXPECT_TRUE(said.contains(lead)) << said.toStdString();
    EXPECT_TRUE(said.section(lead, 1).contains(db)) << said.toStdString();
    // The window also shows the folder's mode, 0777.
    EXPECT_TRUE(said.section(lead, 1).contains(QStringLiteral("0777"))) << said.toStdString();
    EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();
}

TEST_F(BackupFolderRuleTest, ABackUpFolderOfAnotherUserIsRefused)
{
    // Giving BackUp/ another owner needs root, so any other user skips this case.
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing BackUp/ to another user takes root";
    const QString folder = backUpFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(setMode(folder, 0755));
    // BackUp/ keeps mode 0755, so only its owner, uid 65534, can make it refused.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    const BackupReport report = backUp();
    EXPECT_EQ(report.outcome, BackupOutcome::Failed);
    const QString said = ui.progressLines.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(kRefusedLead + QLatin1Char('\n'))) << said.toStdString();
    EXPECT_TRUE(said.section(kRefusedLead, 1).contains(folder)) << said.toStdString();
    // userLabel gives the owner's label, which the window must show beside the folder.
    EXPECT_TRUE(said.section(kRefusedLead, 1).contains(userLabel(65534))) << said.toStdString();
    EXPECT_TRUE(filesInBackUp().isEmpty()) << filesInBackUp().join(QLatin1Char(' ')).toStdString();

    // Handed back to uid 0, the user the test runs as here, after which the same backup succeeds.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
    EXPECT_EQ(backUp().outcome, BackupOutcome::Done);
}

} // namespace
