// What a start and a backup make in the program folder is writable by its owner alone: under a
// default access list that would give another user write (where the umask does not apply) and
// under umask 002 alike. That holds for every folder made above a new database's file too.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/forms/FrmMain.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/startup/AppState.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/BackupRestoreRuns.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/WritableByOthers.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace core;

class MadeModesStartTest : public ::testing::Test {
protected:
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
    }

    // A first start and a backup; a first start and a database made two missing folders deep: what
    // each made must be writable by the owner alone.
    void startAndBackUp(const std::function<testsupport::AclWrite(const QString &)> &prepare)
    {
        struct Case {
            const char *what;
            const char *database; // a database made after the start, below the program folder; empty: none
            bool backUp;
        };
        for (const Case &c : {Case{"a first start and a backup", "", true},
                              Case{"a database in missing folders", "data/sub/DB/Palvenora.db", false}}) {
            SCOPED_TRACE(c.what);
            testsupport::resetProgramState();
            const testsupport::TempProgramFolder folder;
            const QString root = QDir::cleanPath(folder.path());
            ASSERT_TRUE(QDir(folder.file(QStringLiteral("DB"))).removeRecursively());
            openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
            switch (prepare(root)) {
            case testsupport::AclWrite::Done: break;
            case testsupport::AclWrite::NotSupported: GTEST_SKIP() << "the file system keeps no access lists";
            case testsupport::AclWrite::Failed: FAIL() << "cannot set the default access list";
            }
            const QSet<QString> before = testsupport::entriesBelow(root);

            ASSERT_NO_FATAL_FAILURE(start());
            for (const char *made : {"Log", "Text"})
                EXPECT_TRUE(QFileInfo(folder.file(QLatin1String(made))).isDir()) << made;
            ASSERT_TRUE(MainState.DBConnected) << (ui.infos().empty() ? "" : ui.infos().back().message.toStdString());
            EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("DB/Palvenora.db"))).isFile());
            if (*c.database) {
                // As a database chosen in the database window is made: with its folders.
                DbConnectionInfo chosen;
                chosen.database = folder.file(QLatin1String(c.database));
                const DbOpenResult made = openDatabase(chosen, QStringLiteral("chosen"), MissingSqliteFile::Create);
                closeDatabase(QStringLiteral("chosen"));
                EXPECT_TRUE(made.ok) << made.error.toStdString();
                EXPECT_TRUE(QFileInfo(chosen.database).isFile());
            }
            if (c.backUp) {
                DbConnectionInfo database;
                database.database = folder.file(QStringLiteral("DB/Palvenora.db"));
                const BackupReport backup = testsupport::backUpWaiting(
                    *openAttIni(), {database, [] { return false; }, QStringLiteral("Back up")});
                ASSERT_EQ(backup.outcome, BackupOutcome::Done) << backup.error.toStdString();
            }
            // The lock a start takes first; its file goes at the end of a run, so looked at while held.
            {
                SingleInstanceGuard instance;
                ASSERT_EQ(instance.acquire(), SingleInstanceGuard::Result::Acquired);
                EXPECT_EQ(testsupport::madeWritableByOthers(root, before), QStringList());
            }
        }
    }

    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    mode_t m_umask = ::umask(022);
};

TEST_F(MadeModesStartTest, UnderADefaultListGivingAnotherUserWriteNothingMadeIsWritableByOthers)
{
    startAndBackUp(testsupport::giveNobodyDefaultWrite);
}

TEST_F(MadeModesStartTest, UnderUmask002NothingMadeIsWritableByGroupOrOthers)
{
    ::umask(002);
    startAndBackUp([](const QString &) { return testsupport::AclWrite::Done; });
}

} // namespace
