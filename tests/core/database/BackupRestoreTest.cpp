// Backing the database up into BackUp/ and restoring it: a backup is a whole, openable database
// written under a temporary name and renamed over today's file only when complete, so a failure
// never costs the earlier backup or claims a success; a restore takes only intact backups of this
// program and keeps the replaced SQLite file as "<database>.dat".

#include "core/database/BackupDatabase.h"
#include "core/database/DbConnection.h"
#include "core/database/PgTools.h"
#include "core/database/RestoreDatabase.h"
#include "core/database/SchemaCheck.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/SqlScript.h"
#include "core/database/SqliteFiles.h"
#include "core/database/UpdateScripts.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;

const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 0));

QStringList userIds(QSqlDatabase db)
{
    QStringList ids;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select Userid from Userinfo order by Userid")))
        ADD_FAILURE() << q.lastError().text().toStdString();
    while (q.next())
        ids << q.value(0).toString();
    return ids;
}

void addUser(QSqlDatabase db, const QString &id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into Userinfo(Userid, Name) values(:id, :name)"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":name"), QStringLiteral("Person ") + id);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
}

// The user ids of a SQLite file, read on a connection of its own.
QStringList userIdsOfFile(const QString &file)
{
    const QString name = QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList ids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open())
            ids = userIds(db);
    }
    closeDatabase(name);
    return ids;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the statements on a SQLite file (made when missing) and returns its name.
QString sqliteFileWith(const QString &file, const QStringList &statements)
{
    const QString name = QStringLiteral("changed-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
    }
    closeDatabase(name);
    return file;
}

// A copy of a SQLite file with the statements run on it.
QString changedCopy(const QString &source, const QString &target, const QStringList &statements)
{
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(source, target));
    return sqliteFileWith(target, statements);
}

// Files in BackUp/ whose writing never finished.
QStringList leftovers()
{
    return QDir(backupFolder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

// Backs up on a runner of its own and waits for the report on this thread.
BackupReport backUpWaiting(platform::IniFile &ini, const BackupRequest &request)
{
    std::optional<BackupReport> report;
    {
        JobRunner runner(QStringLiteral("backup-test"));
        BackupDatabase(runner, ini, request, [&](const BackupReport &done) { report = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return report.has_value(); }, 60000)) << "the backup did not end";
    } // a backup still running is waited for and never reported
    return report.value_or(BackupReport{});
}

// Restores on a runner of its own and waits for the outcome on this thread.
RestoreOutcome restoreWaiting(const DbConnectionInfo &database, const RestoreEnvironment &env)
{
    std::optional<RestoreOutcome> outcome;
    {
        JobRunner runner(QStringLiteral("restore-test"));
        RestoreDatabase(runner, database, env, [&](RestoreOutcome done) { outcome = done; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000)) << "the restore did not end";
    }
    return outcome.value_or(RestoreOutcome::Failed);
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCurrentLanguage(QString());
        BaseSet = TBaseSet{};
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        ini = openAttIni();
    }

    BackupReport backUp(const DbConnectionInfo &info)
    {
        return backUpWaiting(*ini, {info, [] { return false; }, QStringLiteral("Back up database")});
    }
    QString dataBackDate() const { return ini->readString(QStringLiteral("System"), QStringLiteral("DataBackDate"), QStringLiteral("<none>")); }
    QString todaysBackup() const { return backupFileFor(BackupKind::Sqlite, clock.now().date()); }

    testsupport::SchemaDatabase database{Backend::Sqlite};
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    std::unique_ptr<platform::IniFile> ini;
};

TEST_F(BackupTest, ASqliteBackupIsAnOpenableCopyAndTheDaysSecondReplacesTheFirst)
{
    QDir(backupFolder()).removeRecursively(); // made when missing
    addUser(database.db(), QStringLiteral("1"));
    addUser(database.db(), QStringLiteral("2"));

    BackupReport first = backUp(database.info());
    ASSERT_EQ(first.outcome, BackupOutcome::Done) << first.error.toStdString();
    EXPECT_EQ(first.file, database.folder().path() + QStringLiteral("BackUp/20260304.db"));
    EXPECT_TRUE(CheckSqliteDatabaseFile(first.file).ok);
    EXPECT_EQ(userIdsOfFile(first.file), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 08:15:00"));
    EXPECT_EQ(BaseSet.DataBackDate, QStringLiteral("2026-03-04 08:15:00"));
    EXPECT_EQ(ui.progressStepText, GetLangText("Resource", "CommProcess2", "操作完成"));
    EXPECT_TRUE(ui.progressLines.last().endsWith(QStringLiteral("数据库已成功备份到：") + first.file));
    EXPECT_EQ(ui.progressPositionValue, 10);
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_FALSE(OpRunning);

    addUser(database.db(), QStringLiteral("3"));
    clock.set(kMorning.addSecs(qint64{4} * 3600));
    BackupReport second = backUp(database.info());
    ASSERT_EQ(second.outcome, BackupOutcome::Done) << second.error.toStdString();
    EXPECT_EQ(second.file, first.file);
    EXPECT_EQ(userIdsOfFile(second.file), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 12:15:00"));
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("20260304.db")});
}

TEST_F(BackupTest, AFailedBackupKeepsTheEarlierOneAndTheDateAndSaysSo)
{
    addUser(database.db(), QStringLiteral("1"));
    ASSERT_EQ(backUp(database.info()).outcome, BackupOutcome::Done);
    const QByteArray earlier = contents(todaysBackup());

    const struct {
        const char *name;
        std::function<DbConnectionInfo()> source;
    } cases[] = {
        {"the database file is not a database",
         [&] {
             database.folder().writeFile(QStringLiteral("DB/Broken.db"), QByteArray(4096, 'x'));
             DbConnectionInfo broken;
             broken.database = database.folder().file(QStringLiteral("DB/Broken.db"));
             return broken;
         }},
        {"the database file is missing",
         [&] {
             DbConnectionInfo missing;
             missing.database = database.folder().file(QStringLiteral("DB/Missing.db"));
             return missing;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(kMorning.addSecs(3600));
        const BackupReport report = backUp(c.source());
        EXPECT_EQ(report.outcome, BackupOutcome::Failed);
        EXPECT_EQ(contents(todaysBackup()), earlier);
        EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 08:15:00"));
        EXPECT_EQ(BaseSet.DataBackDate, QStringLiteral("2026-03-04 08:15:00"));
        EXPECT_EQ(ui.progressStepText, QStringLiteral("备份数据库失败！"));
        EXPECT_FALSE(ui.progressLines.join(QLatin1Char('\n')).contains(QStringLiteral("数据库已成功备份到：")))
            << "no line may claim the failed backup was written";
        EXPECT_TRUE(leftovers().isEmpty());
        const platform::IniFile errLog(database.folder().file(QStringLiteral("err.log")));
        EXPECT_FALSE(errLog.readString(QStringLiteral("BackupDataBase"), QStringLiteral("err")).isEmpty());
        EXPECT_EQ(errLog.readString(QStringLiteral("BackupDataBase"), QStringLiteral("errtime")), QStringLiteral("2026-03-04 09:15:00"));
        ui.progressLines.clear();
    }
}

TEST_F(BackupTest, ATargetNameWithAQuoteIsWrittenWhereItSays)
{
    addUser(database.db(), QStringLiteral("1"));
    const QString target = database.folder().file(QStringLiteral("O'Brien's copy.db"));
    const FileStepResult written = VacuumInto(database.info().sqliteFilePath(), target);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(userIdsOfFile(target), QStringList{QStringLiteral("1")});
}

TEST_F(BackupTest, TodaysBackupItselfAsTheDatabaseCopiesNothing)
{
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    ASSERT_TRUE(QFile::copy(database.info().sqliteFilePath(), todaysBackup()));
    DbConnectionInfo itself;
    itself.database = todaysBackup();
    const QByteArray before = contents(todaysBackup());

    EXPECT_EQ(backUp(itself).outcome, BackupOutcome::SameFile);
    EXPECT_EQ(contents(todaysBackup()), before);
    EXPECT_EQ(dataBackDate(), QStringLiteral("<none>"));
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_FALSE(OpRunning);
}

TEST_F(BackupTest, AServerOnAnotherComputerIsRefused)
{
    DbConnectionInfo remote;
    remote.kind = DbConnectionInfo::Kind::Postgres;
    remote.host = QStringLiteral("db.elsewhere.example");
    remote.database = QStringLiteral("att");
    remote.user = QStringLiteral("att");

    EXPECT_EQ(backUp(remote).outcome, BackupOutcome::NotLocal);
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("此功能要求软件安装在sql服务器"));
    EXPECT_EQ(ui.infos()[0].icon, 3);
    EXPECT_EQ(dataBackDate(), QStringLiteral("<none>"));
    EXPECT_FALSE(QFileInfo::exists(backupFileFor(BackupKind::Postgres, kMorning.date())));
}

TEST(PgServerLocality, AnAddressOfThisComputerOrASocketIsLocal)
{
    const QList<QHostAddress> here = {QHostAddress(QStringLiteral("192.168.7.20")), QHostAddress(QStringLiteral("fe80::1"))};
    const struct {
        const char *address;
        bool local;
    } cases[] = {{"", true},
                 {"127.0.0.1/32", true},
                 {"::1/128", true},
                 {"192.168.7.20/32", true},
                 {"192.168.7.20", true},
                 {"192.168.7.21/32", false},
                 {"10.0.0.5", false},
                 {"not an address", false}};
    for (const auto &c : cases)
        EXPECT_EQ(isLocalServerAddress(QLatin1String(c.address), here), c.local) << c.address;
}

// --- Restore

class RestoreTest : public BackupTest {
protected:
    RestoreOutcome restore(const QString &chosen)
    {
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [chosen, this](const QString &filter) {
            offeredFilter = filter;
            return chosen;
        };
        env.releaseDatabase = [this] {
            ++released;
            if (closeOnRelease)
                closeDatabase(database.connectionName());
        };
        env.reopenDatabase = [this] { ++reopened; };
        return restoreWaiting(database.info(), env);
    }
    QString current() const { return database.info().sqliteFilePath(); }

    QString offeredFilter;
    bool closeOnRelease = true;
    int released = 0;
    int reopened = 0;
};

TEST_F(RestoreTest, ABackupReplacesTheDatabaseWhichIsKeptAsDat)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    addUser(database.db(), QStringLiteral("2"));

    EXPECT_EQ(restore(backup.file), RestoreOutcome::Restored);
    EXPECT_EQ(offeredFilter, QStringLiteral("SQLite 数据库备份 (*.db)|*.db"));
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(userIdsOfFile(current()), QStringList{QStringLiteral("1")});
    EXPECT_EQ(userIdsOfFile(current() + QStringLiteral(".dat")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(CheckSqliteDatabaseFile(backup.file).ok) << "the backup itself stays as it was";
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("恢复数据库完成，需要重新启动软件！"));
    EXPECT_EQ(ui.infos()[0].icon, 1);
    EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB"))).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RestoreTest, AFileThatIsNotABackupOfOursChangesNothing)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    const QByteArray whole = contents(backup.file);

    // cause: the object the refusal names (empty: the file is no database of ours at all).
    const struct {
        const char *name;
        std::function<QString()> make;
        const char *cause = "";
    } cases[] = {
        {"a text file",
         [&] {
             database.folder().writeFile(QStringLiteral("notes.db"), "Backup of 4 March\nnothing else\n");
             return database.folder().file(QStringLiteral("notes.db"));
         }},
        {"a truncated backup",
         [&] {
             database.folder().writeFile(QStringLiteral("BackUp/cut.db"), whole.left(whole.size() / 2));
             return database.folder().file(QStringLiteral("BackUp/cut.db"));
         }},
        {"a SQLite file of another program",
         [&] {
             return sqliteFileWith(database.folder().file(QStringLiteral("other.db")),
                                   {QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50))"),
                                    QStringLiteral("insert into Userinfo values('9', 'Stranger')")});
         }},
        {"another program's file with the tables this program looks at first",
         [&] {
             return sqliteFileWith(database.folder().file(QStringLiteral("probed.db")),
                                   {QStringLiteral("create table Checkinout (Userid varchar(20), Checktime varchar(19))"),
                                    QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50))"),
                                    QStringLiteral("create table FingerClient (ClientNumber int)")});
         }},
        {"a backup carrying a trigger",
         [&] {
             return changedCopy(backup.file, database.folder().file(QStringLiteral("trigger.db")),
                                {QStringLiteral("create trigger Spy after insert on Checkinout begin "
                                                "delete from Userinfo; end")});
         },
         "备份中含有本软件的数据库从不包含的 TRIGGER spy，"},
        {"a backup carrying a view this program never makes",
         [&] {
             return changedCopy(backup.file, database.folder().file(QStringLiteral("view.db")),
                                {QStringLiteral("create view V_Other as select * from Userinfo")});
         },
         "备份中含有本软件的数据库从不包含的 VIEW v_other，"},
        // Every punch of a person after the first would count as a duplicate and be lost.
        {"a backup with one more unique index on Checkinout",
         [&] {
             return changedCopy(backup.file, database.folder().file(QStringLiteral("index.db")),
                                {QStringLiteral("create unique index IX_One_Punch on Checkinout (Userid)")});
         },
         "备份中含有本软件的数据库从不包含的 INDEX ix_one_punch，"},
        // The records page would never come back.
        {"a backup whose V_Record never ends",
         [&] {
             return changedCopy(
                 backup.file, database.folder().file(QStringLiteral("endless.db")),
                 {QStringLiteral("drop view V_Record"),
                  QStringLiteral("create view V_Record as with recursive n(i) as (select 1 union all "
                                 "select i + 1 from n) select c.*, i as deviceflag from Checkinout c, n")});
         },
         "备份中的 VIEW v_record 与本软件数据库中的定义不同，"},
        {"a backup with a table this program never makes",
         [&] {
             return changedCopy(backup.file, database.folder().file(QStringLiteral("table.db")),
                                {QStringLiteral("create table Spy (Note varchar(50))")});
         },
         "备份中含有本软件的数据库从不包含的 TABLE spy，"},
        {"a backup whose column has another type",
         [&] {
             return changedCopy(backup.file, database.folder().file(QStringLiteral("column.db")),
                                {QStringLiteral("alter table Userinfo drop column Remark"),
                                 QStringLiteral("alter table Userinfo add column Remark blob")});
         },
         "备份中的 COLUMN userinfo.remark 与本软件数据库中的定义不同，"},

        {"a backup whose pages are damaged",
         [&] {
             // The header stays whole (it opens and its tables are found); a page in the middle is
             // overwritten.
             QByteArray damaged = whole;
             const qsizetype page = 4096;
             EXPECT_GT(damaged.size(), 4 * page);
             damaged.replace(2 * page, page, QByteArray(page, '\x5a'));
             database.folder().writeFile(QStringLiteral("damaged.db"), damaged);
             return database.folder().file(QStringLiteral("damaged.db"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = contents(current());
        EXPECT_EQ(restore(c.make()), RestoreOutcome::NotABackup);
        EXPECT_EQ(released, 0) << "the database is not let go for a file that is refused";
        EXPECT_EQ(userIds(database.db()), QStringList{QStringLiteral("1")});
        EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral(".dat")));
        ASSERT_FALSE(ui.infos().empty());
        const QString message = ui.infos().back().message;
        EXPECT_TRUE(message.startsWith(QStringLiteral("所选文件不是本软件的数据库备份！"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.cause))) << message.toStdString();
        EXPECT_EQ(ui.infos().back().icon, 3);
        EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB"))).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(contents(current()), before) << "the current database is as it was";
    }
}

// Backups of the schemas this program takes are restored: the oldest as an older version left it
// or as this program brought it up to date, and the current one without an index that a later
// version added. The restored file is up to date.
TEST_F(RestoreTest, BackupsOfTheSchemasWeTakeAreRestored)
{
    const struct {
        const char *name;
        QStringList scripts;
        std::function<void(QSqlDatabase &)> then;
    } cases[] = {
        {"the oldest schema",
         {oldestSchemaScriptPath(true),
          QStringLiteral(PALVENORA_SOURCE_DIR "/tests/core/database/fixtures/old_rows_sqlite.sql")},
         {}},
        {"the oldest schema once this program brought it up to date",
         {oldestSchemaScriptPath(true),
          QStringLiteral(PALVENORA_SOURCE_DIR "/tests/core/database/fixtures/old_rows_sqlite.sql")},
         [](QSqlDatabase &db) {
             UpgradeDatabase(db);
             RunUpdateScripts(db);
         }},
        {"the current schema without an index added later",
         {creationScriptPath(true)},
         [](QSqlDatabase &db) {
             QSqlQuery drop(db);
             EXPECT_TRUE(drop.exec(QStringLiteral("drop index IX_Checkinout_Order")));
             QSqlQuery add(db);
             EXPECT_TRUE(add.exec(QStringLiteral("insert into Userinfo(Userid, Name) values('1', 'One')")));
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = database.folder().file(QStringLiteral("taken%1.db").arg(++n));
        const QString name = QStringLiteral("taken-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(file);
            ASSERT_TRUE(db.open());
            for (const QString &script : c.scripts) {
                const ScriptRunResult r = runSqlScriptFile(db, script, true);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
            }
            if (c.then)
                c.then(db);
        }
        closeDatabase(name);
        EXPECT_EQ(restore(file), RestoreOutcome::Restored)
            << (ui.infos().empty() ? "" : ui.infos().back().message.toStdString());
        EXPECT_EQ(userIdsOfFile(current()).value(0), QStringLiteral("1"));
        EXPECT_TRUE(CheckSqliteDatabaseFile(current()).ok);
    }
}

// Only a regular file, not reached through a link, of at most 4 GiB is taken; the file is looked
// at and copied on the runner, so a pipe that no one writes never holds the window.
TEST_F(RestoreTest, OnlyARegularFileOfAtMost4GiBIsTaken)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    const QString notRegular = QStringLiteral("所选文件不是普通文件（链接、管道、设备或文件夹），未恢复任何内容。");

    QString pipe = database.folder().file(QStringLiteral("pipe.db"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Were the pipe opened to be read, this writer would let the read end after a while.
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        for (int i = 0; i < 200 && !finished; ++i) {
            QThread::msleep(50);
            if (i < 60)
                continue;
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
        }
    });
    const auto stopWriter = qScopeGuard([&] {
        finished = true;
        writer.join();
    });

    const struct {
        const char *name;
        std::function<QString()> make;
        QString message;
    } cases[] = {
        {"a named pipe", [&] { return pipe; }, notRegular},
        {"a link to a real backup",
         [&] {
             QString link = database.folder().file(QStringLiteral("link.db"));
             EXPECT_TRUE(QFile::link(backup.file, link));
             return link;
         },
         notRegular},
        {"a folder",
         [&] {
             EXPECT_TRUE(QDir().mkpath(database.folder().file(QStringLiteral("folder.db"))));
             return database.folder().file(QStringLiteral("folder.db"));
         },
         notRegular},
        {"a file one byte over 4 GiB",
         [&] {
             // Sparse: it takes no room on the disk.
             QFile huge(database.folder().file(QStringLiteral("huge.db")));
             EXPECT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(kMaxRestoreFileSize + 1));
             return huge.fileName();
         },
         QStringLiteral("所选文件大于 4 GiB，未恢复任何内容。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = contents(current());
        EXPECT_EQ(restore(c.make()), RestoreOutcome::NotAFile);
        EXPECT_EQ(released, 0);
        ASSERT_FALSE(ui.infos().empty());
        EXPECT_EQ(ui.infos().back().message, c.message);
        EXPECT_EQ(ui.infos().back().icon, 3);
        EXPECT_EQ(contents(current()), before);
        EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                        .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
}

// The copy shows in the progress window, and its Stop ends the restore with the database as it was.
TEST_F(RestoreTest, StopWhileTheBackupIsCopiedKeepsTheDatabase)
{
    addUser(database.db(), QStringLiteral("1"));
    QFile big(database.folder().file(QStringLiteral("big.db")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64{64} << 20));
    big.close();
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [&](const QString &) { return big.fileName(); };
    env.releaseDatabase = [this] { ++released; };
    env.reopenDatabase = [this] { ++reopened; };
    env.title = QStringLiteral("Restore database");

    std::optional<RestoreOutcome> outcome;
    {
        JobRunner runner(QStringLiteral("restore-stop-test"));
        RestoreDatabase(runner, database.info(), env, [&](RestoreOutcome done) { outcome = done; });
        EXPECT_TRUE(ui.progressShown) << "the copy runs under the progress window";
        EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Restore database"));
        ui.pressStop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 60000));
    }
    EXPECT_EQ(*outcome, RestoreOutcome::Stopped);
    EXPECT_TRUE(ui.progressEnded);
    ASSERT_FALSE(ui.progressLines.isEmpty());
    EXPECT_TRUE(ui.progressLines.last().endsWith(QStringLiteral("操作被终止")));
    EXPECT_EQ(released, 0);
    EXPECT_EQ(userIds(database.db()), QStringList{QStringLiteral("1")});
    EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                    .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

TEST_F(RestoreTest, NoChoiceOrTheDatabaseItselfDoesNothing)
{
    EXPECT_EQ(restore(QString()), RestoreOutcome::NotChosen);
    EXPECT_EQ(restore(current()), RestoreOutcome::NotChosen);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(ui.infos().empty());
}

TEST_F(RestoreTest, ADatabaseStillInUseIsNotReplaced)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    addUser(database.db(), QStringLiteral("2"));
    closeOnRelease = false; // a connection stays open: its write-ahead log belongs to the file

    EXPECT_EQ(restore(backup.file), RestoreOutcome::Failed);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(userIds(database.db()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral(".dat")));
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("恢复数据库失败！"));
}

// --- PostgreSQL: pg_dump and pg_restore against the throwaway server.

TEST(PostgresBackupTest, ADumpRestoresTheDatabaseAndOnlyOurDumpsAreAccepted)
{
    PALVENORA_REQUIRE_POSTGRES();
    setCurrentLanguage(QString());
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    testsupport::SchemaDatabase database(Backend::Postgres);
    ASSERT_TRUE(database.ok()) << database.error().toStdString();
    auto ini = openAttIni();
    addUser(database.db(), QStringLiteral("1"));
    addUser(database.db(), QStringLiteral("2"));
    ASSERT_TRUE(PgServerIsLocal(database.db())) << "the throwaway server runs on 127.0.0.1";

    const BackupReport backup = backUpWaiting(
        *ini, {database.info(), [&] { return PgServerIsLocal(database.db()); }, QStringLiteral("Back up database")});
    ASSERT_EQ(backup.outcome, BackupOutcome::Done) << backup.error.toStdString();
    EXPECT_EQ(backup.file, database.folder().path() + QStringLiteral("BackUp/Sql_20260304.dat"));
    EXPECT_EQ(ini->readString(QStringLiteral("System"), QStringLiteral("DataBackDate")), QStringLiteral("2026-03-04 08:15:00"));

    {
        QSqlQuery change(database.db());
        ASSERT_TRUE(change.exec(QStringLiteral("delete from Userinfo where Userid='1'")));
    }
    addUser(database.db(), QStringLiteral("3"));

    // Files pg_restore cannot read, and a dump of a database without our tables, are refused.
    database.folder().writeFile(QStringLiteral("notes.dat"), "not an archive\n");
    const QByteArray archive = contents(backup.file);
    database.folder().writeFile(QStringLiteral("cut.dat"), archive.left(archive.size() / 3));
    testsupport::SchemaDatabase empty(Backend::Postgres, false);
    ASSERT_TRUE(empty.ok());
    const QString foreign = database.folder().file(QStringLiteral("foreign.dat"));
    ASSERT_TRUE(PgDump(empty.info(), foreign).ok);

    int released = 0, reopened = 0;
    const auto restoreFrom = [&](const QString &file) {
        RestoreEnvironment env;
        env.serverIsLocal = [&] { return true; };
        env.chooseFile = [file](const QString &) { return file; };
        env.releaseDatabase = [&] { ++released; };
        env.reopenDatabase = [&] { ++reopened; };
        return restoreWaiting(database.info(), env);
    };
    for (const QString &file : {database.folder().file(QStringLiteral("notes.dat")), database.folder().file(QStringLiteral("cut.dat")), foreign}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(restoreFrom(file), RestoreOutcome::NotABackup);
    }
    EXPECT_EQ(released, 0);
    EXPECT_EQ(userIds(database.db()), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));

    EXPECT_EQ(restoreFrom(backup.file), RestoreOutcome::Restored);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(userIds(database.db()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(PostgresBackupTest, AnEmptyDatabaseNameIsRefused)
{
    DbConnectionInfo unnamed;
    unnamed.kind = DbConnectionInfo::Kind::Postgres;
    unnamed.host = QStringLiteral("127.0.0.1");
    EXPECT_FALSE(PgDump(unnamed, QStringLiteral("/nonexistent/never.dat")).ok);
}

} // namespace
