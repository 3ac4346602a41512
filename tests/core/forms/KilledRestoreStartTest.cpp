// A SQLite restore killed in its row copy leaves the database with a hot rollback journal and, once
// the copy spilled out of its page cache, the file torn as it stands (the restore drops and remakes
// every table). The next start still opens the database, as it was before the restore, and removes
// what the killed run left; another program's file is refused as it always was.

#include "core/database/ConnectFailure.h"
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
#include "support/OrdinaryUserAccess.h"
#include "support/QueryRows.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TakenRights.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::queryRows;

// The restore's page cache is 32 MiB: the backup's rows take about 110 MiB.
constexpr int kBackupPeople = 1000;
constexpr int kBackupPunches = 800000;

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

    // The program's start, as far as its database: `check` runs while the window lives.
    void start(const std::function<void()> &check)
    {
        MainState = TMainState{};
        LoginUser = TLoginUser{};
        TDM dm;
        TFrmMain window;
        ASSERT_EQ(window.FormCreate(), std::nullopt);
        check();
    }

    QString database() const { return folder.file(QStringLiteral("DB/Palvenora.db")); }

    testsupport::TempProgramFolder folder;
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
};

// A database of ours at `path` with `people` people and `punches` punches from `firstDay` on.
void makeOurDatabase(const QString &path, int people, int punches, const QString &firstDay)
{
    DbConnectionInfo info;
    info.database = path;
    ASSERT_TRUE(openDatabase(info, QStringLiteral("made"), MissingSqliteFile::Create).ok);
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("made")));
        for (const QString &sql :
             {QStringLiteral("BEGIN"),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO Userinfo(Userid, Name, Deptid, Cardnum, Birthday) "
                             "SELECT i, 'Person ' || i, 1, 100000 + i, '1990-01-01 00:00:00' FROM n")
                  .arg(people),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO Checkinout(Userid, Checktime, Checktype, Sensorid, WorkType) "
                             "SELECT 1 + i % %2, strftime('%Y-%m-%d %H:%M:%S', '%3', (i / %2) || ' minutes'), "
                             "i % 2, 1 + i % 8, 0 FROM n")
                  .arg(punches - 1)
                  .arg(people)
                  .arg(firstDay),
              QStringLiteral("COMMIT")})
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString();
    }
    closeDatabase(QStringLiteral("made"));
}

// What the program's database holds, in short: its people and its punches.
QStringList summary(const QSqlDatabase &db)
{
    return queryRows(db,
                     QStringLiteral("select group_concat(Userid, ',') from (select Userid from Userinfo order by "
                                    "Userid)"))
        + queryRows(db, QStringLiteral("select count(*), min(Checktime), max(Checktime) from Checkinout"));
}

QStringList summaryOf(const QString &path)
{
    DbConnectionInfo info;
    info.database = path;
    QStringList s;
    EXPECT_TRUE(openDatabase(info, QStringLiteral("summary"), MissingSqliteFile::Refuse).ok);
    s = summary(QSqlDatabase::database(QStringLiteral("summary")));
    closeDatabase(QStringLiteral("summary"));
    return s;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A rollback journal the next open must play back: SQLite's magic at its start (written once its
// records are on disk) and at least one record.
bool isHotJournal(const QString &journal)
{
    const QByteArray head = contents(journal).left(28);
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return head.size() == 28 && head.startsWith(magic) && head.mid(8, 4) != QByteArray(4, '\0');
}

// Whether the file read as it stands, without its journal, has this program's tables.
bool readsAsOursAsItStands(const QString &path)
{
    const QString name = QStringLiteral("as-it-stands");
    bool ours = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        setExistingSqliteFile(db, path, QStringLiteral("QSQLITE_OPEN_READONLY"), true);
        db.setDatabaseName(db.databaseName() + QStringLiteral("&immutable=1"));
        ours = db.open() && isOurDatabase(db, nullptr);
    }
    closeDatabase(name);
    return ours;
}

// The copies a restore writes beside the database (".Palvenora.db.<mark>.<hex>.part" and the
// previous database's ".Palvenora.db.dat.<mark>.<hex>.part").
QStringList restoreCopies(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".Palvenora.db.*.part*")}, QDir::Files | QDir::Hidden);
}

// The program's own restore (tests/support/tools/sqlite-restore) of `backup` into `database`, killed
// once the database file has grown by `grownBy` bytes: its row copy has spilled past the page cache
// by then. False when the restore ended first.
bool restoreKilledAt(const QString &programFolder, const QString &database, const QString &backup, qint64 grownBy)
{
    const qint64 before = QFileInfo(database).size();
    QProcess restore;
    restore.start(QStringLiteral(PALVENORA_SQLITE_RESTORE), {programFolder, database, backup});
    EXPECT_TRUE(restore.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (restore.state() == QProcess::Running && waited.elapsed() < 100000) {
        if (QFileInfo(database).size() >= before + grownBy) {
            ::kill(pid_t(restore.processId()), SIGKILL);
            break;
        }
        QThread::msleep(2);
    }
    restore.waitForFinished();
    return restore.exitStatus() == QProcess::CrashExit;
}

// Killed at three moments of its row copy (the database grown by 8, 40 and 72 MiB of the backup's
// about 110, a later moment when one of them does not count), each time after the copy spilled and tore
// the file as it stands. A kill that left the file readable as it stands proves nothing of a torn
// file and does not count.
TEST_F(KilledRestoreStartTest, TheNextStartOpensTheDatabaseAsItWasBeforeARestoreKilledInItsRowCopy)
{
    makeOurDatabase(database(), 30, 3000, QStringLiteral("2020-01-01"));
    const QStringList earlier = summaryOf(database());
    ASSERT_EQ(earlier.size(), 2);
    const QString backup = folder.file(QStringLiteral("backup.db"));
    makeOurDatabase(backup, kBackupPeople, kBackupPunches, QStringLiteral("2024-01-01"));
    ASSERT_NE(summaryOf(backup), earlier);
    const QString journal = database() + QStringLiteral("-journal");
    const QString dbFolder = folder.file(QStringLiteral("DB"));

    int counted = 0;
    for (const qint64 mib : {8, 40, 72, 104}) {
        if (counted == 3)
            break;
        SCOPED_TRACE(QStringLiteral("killed once the file had grown by %1 MiB").arg(mib).toStdString());
        if (!restoreKilledAt(folder.path(), database(), backup, mib * 1024 * 1024))
            break; // the restore ended before that moment
        ASSERT_TRUE(isHotJournal(journal));
        ASSERT_FALSE(restoreCopies(dbFolder).isEmpty()) << "the killed run's copies";
        if (readsAsOursAsItStands(database()))
            continue;
        ++counted;

        const std::size_t boxesBefore = ui.infos().size();
        start([&] {
            EXPECT_EQ(ui.infos().size(), boxesBefore) << ui.infoMessages().join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(MainState.DBConnected);
            EXPECT_EQ(summary(DM->ADOConnection1()), earlier);
            EXPECT_FALSE(QFileInfo::exists(journal));
            EXPECT_EQ(restoreCopies(dbFolder), QStringList{});
        });
        if (HasFatalFailure())
            return; // the next restore would find the journal of this one
    }
    EXPECT_EQ(counted, 3) << "kills that left the file torn as it stands";
}

// A writer of another program's database, killed in a transaction that empties a table and writes
// more pages than its cache holds; or one of ours killed so.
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

void killWriter(const QString &database, const char *table)
{
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
        killedInItsCopy(database, table, go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    ::close(go[0]);
    ::close(go[1]);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer failed: " << status;
}

// A start that cannot take the database with a hot journal says why, and not as a read-only file
// when the file is another program's: that file and its journal stay byte for byte. A folder that
// is read-only gives the read-only cause, not SQLite's I/O error.
TEST_F(KilledRestoreStartTest, ADatabaseWithAHotJournalThatCannotBeTakenIsRefusedWithItsCause)
{
    struct Case {
        const char *name;
        bool ours;
        ConnectFailure cause;
    };
    for (const Case &c : {Case{"another program's database", false, ConnectFailure::NotOurs},
                          Case{"ours in a read-only folder", true, ConnectFailure::ReadOnly}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(database());
        if (c.ours) {
            makeOurDatabase(database(), 2, 10, QStringLiteral("2020-01-01"));
        } else {
            {
                QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
                made.setDatabaseName(database());
                ASSERT_TRUE(made.open());
                QSqlQuery q(made);
                ASSERT_TRUE(q.exec(QStringLiteral("create table Visitors(Userid text, Name text)")));
                ASSERT_TRUE(
                    q.exec(QStringLiteral("insert into Visitors(Userid, Name) values('1', 'One'), ('2', 'Two')")));
            }
            closeDatabase(QStringLiteral("made"));
        }
        killWriter(database(), c.ours ? "Userinfo" : "Visitors");
        const QString journal = database() + QStringLiteral("-journal");
        ASSERT_TRUE(isHotJournal(journal));
        const QByteArray killedFile = contents(database());
        const QByteArray killedJournal = contents(journal);

        std::unique_ptr<testsupport::OrdinaryUserAccess> asUser;
        testsupport::TakenRights taken;
        if (c.ours) {
            asUser = std::make_unique<testsupport::OrdinaryUserAccess>(folder.path());
            ASSERT_TRUE(taken.take(folder.file(QStringLiteral("DB")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const std::size_t boxesBefore = ui.infos().size();
        start([&] {
            EXPECT_FALSE(MainState.DBConnected);
            ASSERT_EQ(ui.infos().size(), boxesBefore + 1);
            const QString box = ui.infos().back().message;
            EXPECT_TRUE(box.contains(connectFailureText(c.cause))) << box.toStdString();
            EXPECT_FALSE(box.contains(QLatin1String("disk I/O error"))) << box.toStdString();
            if (!c.ours) {
                EXPECT_FALSE(box.contains(connectFailureText(ConnectFailure::ReadOnly))) << box.toStdString();
                EXPECT_EQ(contents(database()), killedFile);
                EXPECT_EQ(contents(journal), killedJournal);
            }
        });
        asUser.reset();
        QFile::remove(journal);
    }
}

// A journal this program cannot have made (here a link to a killed run's real journal) is not rolled
// back: the start says which journal it is and whose, not that the folder is read-only.
TEST_F(KilledRestoreStartTest, APlantedJournalIsNamedWithWhatIsWrongWithItAndLeftAsItIs)
{
    makeOurDatabase(database(), 2, 10, QStringLiteral("2020-01-01"));
    killWriter(database(), "Userinfo");
    const QString journal = database() + QStringLiteral("-journal");
    const QString elsewhere = folder.file(QStringLiteral("elsewhere-journal"));
    ASSERT_TRUE(QFile::rename(journal, elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, journal));
    const QByteArray killedFile = contents(database());
    const QByteArray killedJournal = contents(elsewhere);

    const std::size_t boxesBefore = ui.infos().size();
    start([&] {
        EXPECT_FALSE(MainState.DBConnected);
        ASSERT_EQ(ui.infos().size(), boxesBefore + 1);
        const QString box = ui.infos().back().message;
        // The user's own link: no owner to send the operator to.
        EXPECT_TRUE(
            box.contains(QStringLiteral("Cause: the journal %1 beside the database is a symbolic link").arg(journal)))
            << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("(owner:"))) << box.toStdString();
        EXPECT_FALSE(box.contains(connectFailureText(ConnectFailure::ReadOnly))) << box.toStdString();
    });
    EXPECT_EQ(contents(database()), killedFile);
    EXPECT_EQ(contents(elsewhere), killedJournal);
    EXPECT_TRUE(QFileInfo(journal).isSymLink());
}

} // namespace
