// Debian's private user groups give umask 002. The folders the program makes for its database and
// its backups still hold a killed run's copies only until the next start: they are made without
// group or other write, which the sweep needs. A folder that others may write keeps its mode, its
// copies stay, and err.log says so once.

#include "core/database/DataModule.h"
#include "core/database/LeftoverFiles.h"
#include "core/forms/FrmMain.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/BackupRestoreRuns.h"
#include "support/EndedRunMark.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;
using testsupport::endedRunMark;

class OwnFoldersStartTest : public ::testing::Test {
protected:
    void SetUp() override { m_umask = ::umask(002); }
    void TearDown() override
    {
        ::umask(m_umask);
        startupHooks() = StartupHooks{};
        setOpLogTarget({});
    }

    // A start of the program in the folder, as far as its window opens.
    void start()
    {
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        ASSERT_TRUE(MainState.DBConnected) << (ui.infos().empty() ? "" : ui.infos().back().message.toStdString());
    }

    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    mode_t m_umask = 0;
};

mode_t modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(OwnFoldersStartTest, AKilledRunsCopiesInTheFoldersTheProgramMadeGoAtTheNextStart)
{
    struct Folders {
        const char *what;
        bool madeByProgram; // else they are there before the first start, writable by the group
    };
    for (const Folders &c : {Folders{"made by the program", true}, Folders{"there before, group-writable", false}}) {
        SCOPED_TRACE(c.what);
        testsupport::resetProgramState();
        const testsupport::TempProgramFolder folder;
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
        const QString db = folder.file(QStringLiteral("DB"));
        const QString backups = folder.file(QStringLiteral("BackUp"));
        ASSERT_TRUE(QDir(db).removeRecursively());
        if (!c.madeByProgram) {
            for (const QString &path : {db, backups}) {
                ASSERT_TRUE(QDir().mkpath(path));
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0775), 0);
            }
        }

        ASSERT_NO_FATAL_FAILURE(start()); // the first: the database is made
        ASSERT_TRUE(QFileInfo(db + QStringLiteral("/Palvenora.db")).isFile());
        DbConnectionInfo database;
        database.database = db + QStringLiteral("/Palvenora.db");
        const BackupReport backup =
            testsupport::backUpWaiting(*openAttIni(), {database, [] { return false; }, QStringLiteral("Back up")});
        ASSERT_EQ(backup.outcome, BackupOutcome::Done) << backup.error.toStdString();

        // What a restore and a backup killed in that run left, named with its mark.
        const QString mark = endedRunMark();
        ASSERT_FALSE(mark.isEmpty());
        const QStringList copies{
            db + QStringLiteral("/.Palvenora.db.%1.0123456789ab.part").arg(mark),
            db + QStringLiteral("/.Palvenora.db.%1.0123456789ab.part-journal").arg(mark),
            backups + QStringLiteral("/.20260304.db.%1.00000000ffff.part").arg(mark),
        };
        for (const QString &copy : copies)
            folder.writeFile(QDir(folder.path()).relativeFilePath(copy), "copy");

        ASSERT_NO_FATAL_FAILURE(start()); // the next
        for (const QString &copy : copies)
            EXPECT_EQ(QFileInfo::exists(copy), !c.madeByProgram) << copy.toStdString();
        const platform::IniFile errLog(folder.file(QStringLiteral("err.log")));
        const QString said = errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("err"));
        for (const QString &path : {db, backups}) {
            EXPECT_EQ(modeOf(path), c.madeByProgram ? 0755u : 0775u) << path.toStdString();
            EXPECT_EQ(said.contains(QDir::cleanPath(path)), !c.madeByProgram) << said.toStdString();
        }
        EXPECT_EQ(errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("lsttime")), QString()) << "said once";
    }
}

} // namespace
