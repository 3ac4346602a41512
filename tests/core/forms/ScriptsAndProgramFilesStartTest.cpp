// What the start says about the files it runs: an update script in a folder others may write is
// not run and the start names the folder once, then goes on to the log-on; a program folder or an
// executable others may write is said once too (the program runs on). A private program folder
// gets no word at all.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "core/startup/AppState.h"
#include "core/startup/ProgramFiles.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/AnotherUser.h"
#include "support/QueryRows.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace core;

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

class ScriptsAndProgramFilesStartTest : public ::testing::Test {
public:
    void SetUp() override
    {
        testsupport::resetProgramState();
        testsupport::markStartedBefore();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
        // A private copy of the executable, as the build lays it out.
        ASSERT_TRUE(QFile::copy(QStringLiteral("/proc/self/exe"), executable()));
        ASSERT_TRUE(setMode(executable(), 0755));
        folder.writeFile(QStringLiteral("UpSql/sqlite/09_planted.sql"), "create table Planted (a int);");
        ASSERT_TRUE(setMode(script(), 0644));
    }
    void TearDown() override
    {
        startupHooks() = StartupHooks{};
        setOpLogTarget({});
    }

    QString path(const QString &relative) const { return QDir::cleanPath(folder.file(relative)); }
    QString script() const { return path(QStringLiteral("UpSql/sqlite/09_planted.sql")); }
    QString executable() const { return elsewhere.filePath(QStringLiteral("palvenora")); }

    // The program's start up to its log-on.
    void start()
    {
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        const ExecutableForTests running(executable());
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        EXPECT_TRUE(MainState.DBConnected);
        EXPECT_TRUE(MainState.LoggedOn);
        planted = testsupport::queryRows(DM->ADOConnection1(),
                                         QStringLiteral("select count(*) from sqlite_master where name = 'Planted'"))
            == QStringList{QStringLiteral("1")};
    }

    testsupport::TempProgramFolder folder;
    QTemporaryDir elsewhere;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
    bool planted = false; // the planted script ran
};

// The boxes of `ui` that name `what`.
int boxesNaming(const testsupport::ScriptedOperatorUi &ui, const QString &what)
{
    int count = 0;
    for (const auto &info : ui.infos())
        count += info.message.contains(what) ? 1 : 0;
    return count;
}

TEST_F(ScriptsAndProgramFilesStartTest, APrivateProgramFolderRunsItsScriptsWithoutAWord)
{
    const testsupport::ScriptedOperatorUi ui;
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(planted);
    EXPECT_FALSE(QFileInfo::exists(script()));
    EXPECT_TRUE(ui.infoMessages().isEmpty()) << ui.infoMessages().join("\n").toStdString();
}

TEST_F(ScriptsAndProgramFilesStartTest, AnUpdateScriptsFolderOthersMayWriteIsNamedOnceAndNothingRuns)
{
    for (const char *name : {"UpSql/sqlite", "UpSql"}) {
        SCOPED_TRACE(name);
        const QString opened = path(QString::fromLatin1(name));
        const testsupport::ScriptedOperatorUi ui;
        ASSERT_TRUE(setMode(opened, 0777));
        ASSERT_NO_FATAL_FAILURE(start());
        EXPECT_FALSE(planted);
        EXPECT_TRUE(QFileInfo(script()).isFile());
        EXPECT_FALSE(QFileInfo::exists(script() + QStringLiteral(".failed")));
        ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
        const QString said = ui.infos()[0].message;
        EXPECT_EQ(boxesNaming(ui, opened), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("None of the update scripts"))) << said.toStdString();
        QFile errLog(path(QStringLiteral("err.log")));
        ASSERT_TRUE(errLog.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(errLog.readAll()).contains(opened));
        ASSERT_TRUE(setMode(opened, 0755));
    }
}

TEST_F(ScriptsAndProgramFilesStartTest, AProgramFolderOrExecutableOthersMayWriteIsSaidOnce)
{
    using Step = std::function<bool(ScriptsAndProgramFilesStartTest &)>;
    struct Case {
        const char *what;
        bool needsRoot;
        Step open;
        Step mend;
        std::function<QString(ScriptsAndProgramFilesStartTest &)> named;
    };
    const std::vector<Case> cases{
        // With the database in it, the start refuses the database and names the folder; this is a
        // database kept elsewhere.
        {"the program folder open to everybody", false,
         [](auto &t) {
             DbConnectionInfo moved;
             moved.database = t.elsewhere.filePath(QStringLiteral("Palvenora.db"));
             openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("DBConnection"),
                                       storedFromConnectionString(toConnectionString(moved)));
             return QFile::rename(t.path(QStringLiteral("DB/Palvenora.db")), moved.database)
                 && setMode(t.folder.path(), 0777);
         },
         [](auto &t) { return setMode(t.folder.path(), 0700); }, [](auto &t) { return t.path(QString()); }},
        {"the executable open to everybody", false, [](auto &t) { return setMode(t.executable(), 0757); },
         [](auto &t) { return setMode(t.executable(), 0755); }, [](auto &t) { return t.executable(); }},
        // "nogroup" has a member besides the file's owner: nobody, whose primary group it is.
        {"the executable writable by a group with another member", true,
         [](auto &t) {
             return ::chown(QFile::encodeName(t.executable()).constData(), ::geteuid(), testsupport::kNobody) == 0
                 && setMode(t.executable(), 0775);
         },
         [](auto &t) { return setMode(t.executable(), 0755); }, [](auto &t) { return t.executable(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": only root can give a file to another group\n";
            continue;
        }
        const testsupport::ScriptedOperatorUi ui;
        ASSERT_TRUE(c.open(*this));
        ASSERT_NO_FATAL_FAILURE(start()); // it refuses nothing
        ASSERT_TRUE(c.mend(*this));
        ASSERT_EQ(ui.infos().size(), 1u) << ui.infoMessages().join("\n").toStdString();
        const QString said = ui.infos()[0].message;
        EXPECT_EQ(boxesNaming(ui, c.named(*this)), 1) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("chmod -R go-w ") + path(QString()))) << said.toStdString();
    }
}

} // namespace
