// A SQLite restore killed in its row copy leaves the database with a rollback journal that a
// read-only look cannot get past. The next start still opens the database, as it was before the
// restore, and removes what the killed run left.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/database/LeftoverFiles.h"
#include "core/forms/FrmMain.h"
#include "core/logs/OpLog.h"
#include "core/operators/LoginUser.h"
#include "core/settings/AttIni.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace core;

class KilledRestoreStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        testsupport::markStartedBefore();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
    }
    void TearDown() override
    {
        startupHooks() = StartupHooks{};
        setOpLogTarget({});
    }

    QStringList userIds()
    {
        QStringList ids;
        QSqlQuery q(DM->ADOConnection1());
        EXPECT_TRUE(q.exec(QStringLiteral("select Userid from Userinfo order by Userid")));
        while (q.next())
            ids << q.value(0).toString();
        return ids;
    }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
};

// What the restore's copy does to the live database: its journal mode, one write transaction that
// empties a table and writes the backup's rows, more pages than its cache holds. The process is
// killed before it commits.
void killedInItsCopy(const QString &database, const char *table, int go)
{
    char signal = 0;
    if (::read(go, &signal, 1) != 1)
        ::_exit(1);
    sqlite3 *db = nullptr;
    if (::sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        ::_exit(1);
    const QByteArray copy = QByteArray("PRAGMA journal_mode=DELETE; PRAGMA cache_size=8; BEGIN IMMEDIATE; DELETE FROM ")
        + table + "; WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
        + table + "(Userid, Name) SELECT i, printf('%0400d', i) FROM n;";
    if (::sqlite3_exec(db, copy.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ::_exit(1);
    ::raise(SIGKILL);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's database is opened as it was before the killed copy and what the killed run left
// goes; another program's database with such a journal is refused as it always was and left as it
// is, journal and all.
TEST_F(KilledRestoreStartTest, TheNextStartOpensTheDatabaseAsItWasAndRemovesTheKilledRunsCopies)
{
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "the program's database" : "another program's database");
        const QString database = folder.file(QStringLiteral("DB/Palvenora.db"));
        QFile::remove(database);
        DbConnectionInfo info;
        info.database = database;
        {
            QSqlDatabase made;
            if (ours) {
                ASSERT_TRUE(openDatabase(info, QStringLiteral("made"), MissingSqliteFile::Create).ok);
                made = QSqlDatabase::database(QStringLiteral("made"));
            } else {
                made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
                made.setDatabaseName(database);
                ASSERT_TRUE(made.open());
                QSqlQuery(made).exec(QStringLiteral("create table Visitors(Userid text, Name text)"));
            }
            QSqlQuery q(made);
            ASSERT_TRUE(q.exec(QStringLiteral("insert into %1(Userid, Name) values('1', 'One'), ('2', 'Two')")
                                   .arg(ours ? QStringLiteral("Userinfo") : QStringLiteral("Visitors"))));
        }
        closeDatabase(QStringLiteral("made"));

        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t restoring = ::fork();
        ASSERT_GE(restoring, 0);
        if (restoring == 0)
            killedInItsCopy(database, ours ? "Userinfo" : "Visitors", go[0]);
        // The killed run's copies, named with its mark as the restore names them.
        const QString mark = RunMarkOf(restoring);
        ASSERT_FALSE(mark.isEmpty());
        const QStringList copies{
            folder.file(QStringLiteral("DB/.Palvenora.db.%1.0123456789ab.part").arg(mark)),
            folder.file(QStringLiteral("DB/.Palvenora.db.%1.0123456789ab.part-journal").arg(mark)),
            folder.file(QStringLiteral("DB/.Palvenora.db.dat.%1.00000000ffff.part").arg(mark)),
        };
        for (const QString &copy : copies)
            folder.writeFile(QDir(folder.path()).relativeFilePath(copy), "copy");
        QTemporaryDir restoreFolder(QDir::tempPath() + QStringLiteral("/palvenora-restore-") + mark
                                    + QStringLiteral("-XXXXXX"));
        ASSERT_TRUE(restoreFolder.isValid());
        folder.writeFile(QStringLiteral("DB/unrelated.part"), "not the program's");
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(restoring, &status, 0), restoring);
        ::close(go[0]);
        ::close(go[1]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the copy failed: " << status;
        const QString journal = database + QStringLiteral("-journal");
        ASSERT_GT(QFileInfo(journal).size(), 0) << "a journal to roll back";
        const QByteArray killedFile = contents(database);
        const QByteArray killedJournal = contents(journal);

        const std::size_t boxesBefore = ui.infos().size();
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        {
            TDM dm;
            TFrmMain window;
            ASSERT_EQ(window.FormCreate(), std::nullopt);
            if (ours) {
                EXPECT_EQ(ui.infos().size(), boxesBefore) << ui.infos().back().message.toStdString();
                ASSERT_TRUE(MainState.DBConnected);
                EXPECT_EQ(userIds(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
                EXPECT_FALSE(QFileInfo::exists(journal));
                for (const QString &copy : copies)
                    EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
                EXPECT_FALSE(QFileInfo::exists(restoreFolder.path()));
            } else {
                EXPECT_EQ(ui.infos().size(), boxesBefore + 1);
                EXPECT_FALSE(MainState.DBConnected);
                EXPECT_EQ(contents(database), killedFile);
                EXPECT_EQ(contents(journal), killedJournal);
            }
            EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("DB/unrelated.part"))));
        }
        for (const QString &copy : copies)
            QFile::remove(copy);
        QFile::remove(journal);
    }
}

} // namespace
