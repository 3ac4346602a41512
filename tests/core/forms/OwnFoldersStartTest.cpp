// Debian's private user groups give umask 002. A checkout, a build and a program folder made so are
// 775 and still start: a group of the user's own is no other user. The folders the program makes for
// its database and its backups are made without group or other write, and hold a killed run's copies
// only until the next start; so do folders writable by the user's own group. A database folder
// writable by a group with other members is refused at the start, named with its mode and the mend.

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
#include "support/OwnGroup.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void start(bool connects = true)
    {
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        ASSERT_EQ(MainState.DBConnected, connects)
            << (ui.infos().empty() ? "" : ui.infos().back().message.toStdString());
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

// Whether folders this user makes under umask 002 are writable by a group of the user's alone.
bool ownGroupIsPrivate(const QString &scratch, std::string *why)
{
    const QString probe = scratch + QStringLiteral("/group-probe");
    if (!QDir().mkpath(probe))
        return false;
    struct stat info {};
    const bool made = ::stat(QFile::encodeName(probe).constData(), &info) == 0;
    QDir(probe).removeRecursively();
    if (!made || !testsupport::groupIsTheUsersAlone(info.st_gid, ::geteuid(), why)) {
        *why += ": umask 002 shares its folders";
        return false;
    }
    return true;
}

TEST_F(OwnFoldersStartTest, AKilledRunsCopiesInTheFoldersTheProgramMadeGoAtTheNextStart)
{
    struct Folders {
        const char *what;
        bool madeByProgram; // else they are there before the first start, writable by the user's group
    };
    for (const Folders &c : {Folders{"made by the program", true}, Folders{"there before, group-writable", false}}) {
        SCOPED_TRACE(c.what);
        testsupport::resetProgramState();
        // A checkout's build folder, made under umask 002 like the rest.
        const testsupport::TempProgramFolder folder(QStringLiteral("checkout/build/bin"));
        std::string why;
        if (!ownGroupIsPrivate(folder.path(), &why))
            GTEST_SKIP() << why;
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
            EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
        const platform::IniFile errLog(folder.file(QStringLiteral("err.log")));
        EXPECT_EQ(errLog.readString(QStringLiteral("Leftovers"), QStringLiteral("err")), QString());
        for (const QString &path : {db, backups})
            EXPECT_EQ(modeOf(path), c.madeByProgram ? 0755u : 0775u) << path.toStdString();
        EXPECT_EQ(modeOf(folder.path()), 0775u) << "the program folder, as umask 002 makes it";
    }
}

TEST_F(OwnFoldersStartTest, ADatabaseFolderSharedWithAGroupIsRefusedAtTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to give the folder to a group with another member";
    testsupport::resetProgramState();
    const testsupport::TempProgramFolder folder;
    openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
    const QString db = folder.file(QStringLiteral("DB"));
    ASSERT_NO_FATAL_FAILURE(start()); // the database is made
    // "nogroup", the primary group of "nobody".
    ASSERT_EQ(::chown(QFile::encodeName(db).constData(), 0, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0775), 0);
    const QStringList before = QDir(db).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const std::size_t boxes = ui.infos().size();
    ASSERT_NO_FATAL_FAILURE(start(false));
    ASSERT_EQ(ui.infos().size(), boxes + 1);
    const QString box = ui.infos().back().message;
    EXPECT_TRUE(box.contains(
        QStringLiteral("Other users may write in the folder %1 (mode 0775, owner root (0))").arg(QDir::cleanPath(db))))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("chmod go-w -- ") + QDir::cleanPath(db))) << box.toStdString();
    EXPECT_EQ(QDir(db).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    ASSERT_EQ(::chmod(QFile::encodeName(db).constData(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(start());
}

} // namespace
