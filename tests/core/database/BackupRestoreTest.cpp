// Backing the database up into BackUp/ and restoring it: a backup is a whole, openable database
// written under a temporary name and renamed over today's file only when complete, so a failure
// never costs the earlier backup or claims a success; a restore takes only intact backups of this
// program and keeps the replaced SQLite file as "<database>.dat".

#include "core/database/BackupDatabase.h"
#include "core/database/DbConnection.h"
#include "core/database/FolderRule.h"
#include "core/database/LeftoverFiles.h"
#include "core/database/PgTools.h"
#include "core/database/RestoreDatabase.h"
#include "core/database/RestoreIdLimit.h"
#include "core/database/SchemaCheck.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/SqlScript.h"
#include "core/database/SqliteBackupRows.h"
#include "core/database/SqliteFiles.h"
#include "core/database/SqliteInterrupt.h"
#include "core/database/UpdateScripts.h"
#include "core/jobs/JobRunner.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/BackupRestoreRuns.h"
#include "support/EndBound.h"
#include "support/PeakMemory.h"
#include "support/QtPrinters.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/SqliteFileEdit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace core;
using testsupport::Backend;
using testsupport::backUpWaiting;
using testsupport::changedCopy;
using testsupport::punchesAreKept;
using testsupport::queryRows;
using testsupport::restoreWaiting;
using testsupport::sqliteFileWith;
using testsupport::userIds;

// Exercises backing up and restoring the program's database through backUpWaiting and
// restoreWaiting, with a scripted operator UI in place of the operator and a manual clock in place
// of the time. It checks the file written, the DataBackDate kept both in the ini file and in
// BaseSet, the progress window and the boxes shown. BackupTest gives each test a fresh SQLite
// schema database. RestoreTest adds restore(), which fills a RestoreEnvironment with callbacks
// that count how often the live connection is released and reopened, and live(), which opens that
// connection again after a release closed it. Refusal cases are built from a real backup by
// running statements on a copy, by editing header bytes or by rewriting the write-ahead log. Each
// case is then checked for its outcome, its box text in both languages, the live database's bytes
// and rows, file modes and peak memory.
const QDateTime kMorning(QDate(2026, 3, 4), QTime(8, 15, 0));

// Inserts one Userinfo row named "Person <id>". ASSERT_TRUE in a void helper returns only from the
// helper, so the calling test goes on, and its later expectations about ids report the missing
// row.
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
    // A new UUID name on each call keeps this connection apart from the live one and from every
    // earlier check, so no registered connection name is ever reused.
    const QString name = QStringLiteral("backup-check-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList ids;
    {
        // The handle exists only inside this block, so no copy of it is alive when closeDatabase
        // is given its name below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A file that cannot be opened gives an empty list, which then fails any expectation that
        // names ids.
        if (db.open())
            ids = userIds(db);
    }
    closeDatabase(name);
    return ids;
}

// What PRAGMA integrity_check says of a SQLite file.
QString integrityOf(const QString &file)
{
    // Uses its own uniquely named connection for the same reason as userIdsOfFile: the check must
    // not touch the live connection.
    const QString name = QStringLiteral("integrity-") + QUuid::createUuid().toString(QUuid::Id128);
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QSqlQuery q(db);
        if (db.open() && q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
            verdict = q.value(0).toString();
    }
    closeDatabase(name);
    return verdict;
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file reads as empty bytes, so a backup that vanished compares
    // unequal to the bytes it held earlier.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files in BackUp/ whose writing never finished.
QStringList leftovers()
{
    // QDir::Hidden is needed because interrupted copies carry a leading dot, as the leftover names
    // in the killed-run test show. Only BackUp/ is listed here.
    return QDir(backupFolder()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

// Fixture shared by the backup tests. Every test starts from a new SQLite schema database, a UI
// that records what it is shown, and a clock fixed at kMorning that tests move with set().
class BackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty language selects the default texts. Those are the Chinese strings the
        // expectations compare against wherever no language is set.
        setCurrentLanguage(QString());
        // BaseSet is a global. Resetting it keeps a DataBackDate written by an earlier test out of
        // this one.
        BaseSet = TBaseSet{};
        // A schema database that failed to build stops the test before any helper touches it.
        ASSERT_TRUE(database.ok()) << database.error().toStdString();
        // The ini file that a finished backup stamps with DataBackDate; dataBackDate() reads it
        // back.
        ini = openAttIni();
    }

    // Runs a backup until it ends. The lambda answers the server-locality question with false,
    // which the remote Postgres test relies on to get NotLocal.
    BackupReport backUp(const DbConnectionInfo &info)
    {
        return backUpWaiting(*ini, {info, [] { return false; }, QStringLiteral("Back up database")});
    }
    QString dataBackDate() const { return ini->readString(QStringLiteral("System"), QStringLiteral("DataBackDate"), QStringLiteral("<none>")); }
    // Today's backup path follows the fixture clock, so moving the clock within one day keeps
    // naming the same file.
    QString todaysBackup() const { return backupFileFor(BackupKind::Sqlite, clock.now().date()); }

    testsupport::SchemaDatabase database{Backend::Sqlite};
    // Records the progress caption, step text, lines and position, the boxes shown, and Stop
    // presses, which the expectations read back.
    testsupport::ScriptedOperatorUi ui;
    platform::ManualClock clock{kMorning};
    std::unique_ptr<platform::IniFile> ini;
};

TEST_F(BackupTest, ASqliteBackupIsAnOpenableCopyAndTheDaysSecondReplacesTheFirst)
{
    QDir(backupFolder()).removeRecursively(); // made when missing
    addUser(database.db(), QStringLiteral("1"));
    addUser(database.db(), QStringLiteral("2"));

    // First backup at 08:15. The file is BackUp/ followed by the clock's day as yyyyMMdd and
    // ".db". It passes integrity_check, holds both users, and the same time stamp goes to the ini
    // file and to BaseSet.
    BackupReport first = backUp(database.info());
    ASSERT_EQ(first.outcome, BackupOutcome::Done) << first.error.toStdString();
    EXPECT_EQ(first.file, database.folder().path() + QStringLiteral("BackUp/20260304.db"));
    EXPECT_EQ(integrityOf(first.file), QStringLiteral("ok"));
    EXPECT_EQ(userIdsOfFile(first.file), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 08:15:00"));
    EXPECT_EQ(BaseSet.DataBackDate, QStringLiteral("2026-03-04 08:15:00"));
    EXPECT_EQ(ui.progressStepText, GetLangText("Resource", "CommProcess2", "操作完成"));
    // The last progress line names the file written, and only a finished backup may show it.
    EXPECT_TRUE(ui.progressLines.last().endsWith(QStringLiteral("数据库已成功备份到：") + first.file));
    // The bar ends at position 10, the value a finished backup leaves it at.
    EXPECT_EQ(ui.progressPositionValue, 10);
    EXPECT_TRUE(ui.progressEnded);
    // OpRunning false shows the operation flag was cleared when the backup ended.
    EXPECT_FALSE(OpRunning);

    addUser(database.db(), QStringLiteral("3"));
    // Four hours later, 08:15 plus 14400 s, is 12:15 on the same day. The day's file name does not
    // change, so the second backup has to replace the first rather than sit beside it.
    clock.set(kMorning.addSecs(qint64{4} * 3600));
    BackupReport second = backUp(database.info());
    ASSERT_EQ(second.outcome, BackupOutcome::Done) << second.error.toStdString();
    EXPECT_EQ(second.file, first.file);
    EXPECT_EQ(userIdsOfFile(second.file), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 12:15:00"));
    // Only the day's file is in the folder: replacing it left neither a .part file nor a second
    // backup behind.
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("20260304.db")});
}

TEST_F(BackupTest, AFailedBackupKeepsTheEarlierOneAndTheDateAndSaysSo)
{
    addUser(database.db(), QStringLiteral("1"));
    ASSERT_EQ(backUp(database.info()).outcome, BackupOutcome::Done);
    // The good backup's bytes, against which every failed attempt below is compared.
    const QByteArray earlier = contents(todaysBackup());

    // Each case gives a source that cannot be backed up. One is a 4096-byte file of 'x'
    // characters, which SQLite cannot read as a database. The other is a path with no file at all.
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
        // Each failure happens at 09:15. That time must appear as errtime in err.log, while
        // DataBackDate keeps the 08:15:00 of the good backup.
        clock.set(kMorning.addSecs(3600));
        const BackupReport report = backUp(c.source());
        EXPECT_EQ(report.outcome, BackupOutcome::Failed);
        EXPECT_EQ(contents(todaysBackup()), earlier);
        EXPECT_EQ(dataBackDate(), QStringLiteral("2026-03-04 08:15:00"));
        EXPECT_EQ(BaseSet.DataBackDate, QStringLiteral("2026-03-04 08:15:00"));
        EXPECT_EQ(ui.progressStepText, QStringLiteral("备份数据库失败！"));
        EXPECT_FALSE(ui.progressLines.join(QLatin1Char('\n')).contains(QStringLiteral("数据库已成功备份到：")))
            << "no line may claim the failed backup was written";
        // A failed attempt leaves no partial .part file in BackUp/.
        EXPECT_TRUE(leftovers().isEmpty());
        // err.log is read as an ini file whose BackupDataBase section holds the error text and the
        // time it happened.
        const platform::IniFile errLog(database.folder().file(QStringLiteral("err.log")));
        EXPECT_FALSE(errLog.readString(QStringLiteral("BackupDataBase"), QStringLiteral("err")).isEmpty());
        EXPECT_EQ(errLog.readString(QStringLiteral("BackupDataBase"), QStringLiteral("errtime")), QStringLiteral("2026-03-04 09:15:00"));
        // Cleared so that the next case's check for a success line sees only that case's own
        // lines.
        ui.progressLines.clear();
    }
}

TEST_F(BackupTest, ATargetNameWithAQuoteIsWrittenWhereItSays)
{
    addUser(database.db(), QStringLiteral("1"));
    // The target name holds single quotes, and VACUUM INTO takes its target as an SQL string
    // literal. Reading the users back from exactly this path shows the file landed under the name
    // given.
    const QString target = database.folder().file(QStringLiteral("O'Brien's copy.db"));
    const FileStepResult written = VacuumInto(database.info().sqliteFilePath(), target);
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(userIdsOfFile(target), QStringList{QStringLiteral("1")});
}

TEST_F(BackupTest, TodaysBackupItselfAsTheDatabaseCopiesNothing)
{
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    // Today's backup file is made a copy of the live database and is then offered as the source
    // itself.
    ASSERT_TRUE(QFile::copy(database.info().sqliteFilePath(), todaysBackup()));
    DbConnectionInfo itself;
    itself.database = todaysBackup();
    const QByteArray before = contents(todaysBackup());

    // Source and target are one file. The outcome is SameFile, the bytes stay unchanged and no
    // date is recorded, yet the progress window still ends and OpRunning is cleared.
    EXPECT_EQ(backUp(itself).outcome, BackupOutcome::SameFile);
    EXPECT_EQ(contents(todaysBackup()), before);
    EXPECT_EQ(dataBackDate(), QStringLiteral("<none>"));
    EXPECT_TRUE(ui.progressEnded);
    EXPECT_FALSE(OpRunning);
}

TEST_F(BackupTest, AServerOnAnotherComputerIsRefused)
{
    DbConnectionInfo remote;
    // A Postgres source on another host. The fixture's locality answer is false, so the backup
    // must stop before writing anything.
    remote.kind = DbConnectionInfo::Kind::Postgres;
    remote.host = QStringLiteral("db.elsewhere.example");
    remote.database = QStringLiteral("att");
    remote.user = QStringLiteral("att");

    EXPECT_EQ(backUp(remote).outcome, BackupOutcome::NotLocal);
    // Exactly one box, with icon 3, the icon every refusal in this file is expected to show.
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("此功能要求软件安装在sql服务器"));
    EXPECT_EQ(ui.infos()[0].icon, 3);
    EXPECT_EQ(dataBackDate(), QStringLiteral("<none>"));
    // No Postgres backup file for the day appears.
    EXPECT_FALSE(QFileInfo::exists(backupFileFor(BackupKind::Postgres, kMorning.date())));
}

// isLocalServerAddress gets the server's address text and this computer's addresses. Empty text
// counts as local, as does loopback in either family or one of the listed addresses, with or
// without a /32 or /128 prefix.
TEST(PgServerLocality, AnAddressOfThisComputerOrASocketIsLocal)
{
    // The addresses this computer is taken to have: one IPv4 address and one IPv6 link-local
    // address.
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
    // Runs a restore until it ends, recording each callback. The server is local, and the picker
    // returns `chosen` and keeps the filter it was offered. Release counts, then closes the live
    // connection; reopen counts, then opens it again, refusing a missing file.
    RestoreOutcome restore(const QString &chosen)
    {
        RestoreEnvironment env;
        env.serverIsLocal = [] { return true; };
        env.chooseFile = [chosen, this](const QString &filter) {
            offeredFilter = filter;
            return chosen;
        };
        // Closing on release lets the restore replace the live file without this test's connection
        // holding it open.
        env.releaseDatabase = [this] {
            ++released;
            if (closeOnRelease)
                closeDatabase(database.connectionName());
        };
        env.reopenDatabase = [this] {
            ++reopened;
            openDatabase(database.info(), database.connectionName(), MissingSqliteFile::Refuse);
        };
        return restoreWaiting(database.info(), env);
    }
    // Path of the live SQLite file, which a successful restore replaces.
    QString current() const { return database.info().sqliteFilePath(); }
    // After a successful restore the release has closed the connection and reopen is not called
    // (reopened stays 0). Checks therefore read through this method, which opens the connection
    // again on demand.
    QSqlDatabase live()
    {
        if (!database.db().isOpen())
            openDatabase(database.info(), database.connectionName(), MissingSqliteFile::Refuse);
        return database.db();
    }
    // Text of the latest box, empty when none was shown. It serves both as the value checked and
    // as the message printed when a check fails.
    QString lastMessage() const { return ui.infos().empty() ? QString() : ui.infos().back().message; }

    // A backup of the live database (user "1") copied while a connection still writes into it:
    // `write` runs on that connection and its writes stay in the "-wal" beside the file until
    // `closeWriter()`. Empty when the backup or the writer failed.
    QString backupWithWritesInItsLog(const std::function<void(QSqlDatabase &)> &write)
    {
        // Person "1" goes into the live database before the backup, so the backup's main file
        // holds that one user.
        addUser(database.db(), QStringLiteral("1"));
        const BackupReport backup = backUp(database.info());
        if (backup.outcome != BackupOutcome::Done)
            return {};
        // A second connection, opened on the backup file itself and kept open under logWriter.
        // With WAL mode on and automatic checkpoints off, the writes stay in backup-file-wal and
        // the main file keeps only user "1".
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), logWriter);
        db.setDatabaseName(backup.file);
        QSqlQuery q(db);
        // Any failure returns an empty path, which the caller's ASSERT_FALSE turns into a stopped
        // test.
        if (!db.open() || !q.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
            || !q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
            return {};
        write(db);
        // The connection stays open on purpose. Closing SQLite's last connection to a WAL database
        // checkpoints the log into the file and removes it, which would leave nothing beside the
        // backup.
        return backup.file;
    }
    // A backup of the live database holding person "1" and a punch of his.
    BackupReport backUpAPersonAndAPunch()
    {
        addUser(database.db(), QStringLiteral("1"));
        QSqlQuery q(database.db());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that
        // return void.
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into Checkinout(Userid, Checktime) values('1', '2026-03-04 08:00:00')")));
        // The backup holds person "1" and one punch at 08:00, so Checkinout has a row and a
        // counter that the crafted cases can change.
        return backUp(database.info());
    }
    void closeWriter() { closeDatabase(logWriter); }
    // Closes the log writer first, so no open handle on a backup outlives the test.
    void TearDown() override
    {
        closeWriter();
        BackupTest::TearDown();
    }
    const QString logWriter = QStringLiteral("backup-log-writer");

    // The filter text the picker was given, in "label|pattern" form.
    QString offeredFilter;
    bool closeOnRelease = true;
    // Counts of release and reopen calls over a whole test. They are never reset between cases, so
    // a final 0 means no case let the database go.
    int released = 0;
    int reopened = 0;
};

// Every row of every table of a SQLite database (its own "sqlite_" tables left out), each row as
// one text, sorted: two databases with equal maps hold the same data.
std::map<QString, QStringList> allRows(QSqlDatabase db)
{
    // Table names are lowercased as keys, so schemas that spell a table's case differently still
    // compare equal.
    std::map<QString, QStringList> tables;
    QSqlQuery names(db);
    // The "sqlite%" filter leaves out SQLite's own tables, sqlite_sequence among them, so counters
    // are checked elsewhere by the next id they give.
    EXPECT_TRUE(names.exec(QStringLiteral("select name from sqlite_master where type = 'table' "
                                          "and name not like 'sqlite%'")));
    while (names.next()) {
        const QString table = names.value(0).toString();
        QStringList &rows = tables[table.toLower()];
        QSqlQuery q(db);
        // The table name is double-quoted, so a table named like an SQL keyword still reads.
        EXPECT_TRUE(q.exec(QStringLiteral("select * from \"%1\"").arg(table))) << q.lastError().text().toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Each value becomes "name=value": NULL as <null>, blobs as hex, anything else as
                // text. A Picture of x'00ff10', for example, reads "picture=00ff10", so pictures
                // compare byte for byte.
                values << q.record().fieldName(i).toLower() + QLatin1Char('=')
                        + (v.isNull()                                ? QStringLiteral("<null>")
                               : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                     : v.toString());
            }
            values.sort(); // by column name: the order of the columns does not count
            rows << values.join(QLatin1Char('|'));
        }
        // Rows are sorted as well, so the order of rows in the file does not count either.
        rows.sort();
    }
    return tables;
}

std::map<QString, QStringList> allRowsOfFile(const QString &file)
{
    // A separate uniquely named connection, so the expected file is read without touching the live
    // one. The map is empty when the file cannot be opened.
    const QString name = QStringLiteral("rows-") + QUuid::createUuid().toString(QUuid::Id128);
    std::map<QString, QStringList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open())
            rows = allRows(db);
    }
    closeDatabase(name);
    return rows;
}

// The whole schema as SQLite keeps it: every table, index, view and trigger with its text.
QStringList schemaOf(QSqlDatabase db)
{
    QStringList entries;
    QSqlQuery q(db);
    // Ordered by type, then name, each entry as "type name sql". Automatic indexes carry no sql,
    // so coalesce gives them an empty text.
    EXPECT_TRUE(q.exec(QStringLiteral("select type, name, coalesce(sql, '') from sqlite_master order by type, name")));
    while (q.next())
        entries << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ')
                + q.value(2).toString();
    return entries;
}

// The schema of a database the program makes from its own creation script.
QStringList ourSchema(const QString &file)
{
    const QString name = QStringLiteral("ours-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList entries;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        // Builds the program's schema in a new file from its own creation script. A crafted backup
        // that restores must end with exactly this schema.
        EXPECT_TRUE(runSqlScriptFile(db, creationScriptPath(true), true).ok);
        entries = schemaOf(db);
    }
    closeDatabase(name);
    return entries;
}

TEST_F(RestoreTest, ABackupReplacesTheDatabaseWhichIsKeptAsDat)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    const QByteArray backupBefore = contents(backup.file);
    // User "2" exists only in the live database. After the restore it must be found in the kept
    // .dat, not in the live file.
    addUser(database.db(), QStringLiteral("2"));

    EXPECT_EQ(restore(backup.file), RestoreOutcome::Restored) << lastMessage().toStdString();
    EXPECT_EQ(offeredFilter, QStringLiteral("SQLite 数据库备份 (*.db)|*.db"));
    // Released once and not reopened: a restore that completes does not reopen the database
    // itself, so live() opens it for the checks.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(userIdsOfFile(current()), QStringList{QStringLiteral("1")});
    EXPECT_EQ(userIdsOfFile(current() + QStringLiteral(".dat")), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(contents(backup.file), backupBefore) << "the backup itself stays as it was";
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("恢复数据库完成，需要重新启动软件！"));
    EXPECT_EQ(ui.infos()[0].icon, 1);
    // No .part file, hidden ones included, is left in DB/.
    EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB"))).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Backups crafted from a real one. Nothing of a backup runs or reaches the database: a file that is
// no backup of ours, or whose tables or values do not fit ours, is refused with its cause in the
// box and the database stays as it was; anything else the file holds is left behind, and what is
// restored is our own schema with the backup's rows.
TEST_F(RestoreTest, CraftedBackupsAreRefusedWithTheirCauseOrRestoredHarmless)
{
    const BackupReport backup = backUpAPersonAndAPunch();
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    // The real backup's bytes; the truncated case keeps only their first half.
    const QByteArray whole = contents(backup.file);
    // The reference schema that every restored case must end with.
    const QStringList ours = ourSchema(database.folder().file(QStringLiteral("ours.db")));
    // Each crafted file is a copy of the real backup with the given statements run on it.
    const auto crafted = [&](const char *file, const QStringList &statements) {
        return changedCopy(backup.file, database.folder().file(QString::fromLatin1(file)), statements);
    };
    const QString notOurs = QStringLiteral("所选文件不是本软件的数据库备份！\n");
    const QString cannotRestore = QStringLiteral("此备份无法恢复：\n");

    // refused: the cause the box names after the first line; empty: restored harmless. notOurs: no
    // database of this program at all; else a backup that cannot be restored.
    const struct {
        const char *name;
        std::function<QString()> make;
        const char *refused = "";
        bool notOurs = false;
    } cases[] = {
        {"a text file",
         [&] {
             // Plain text, so SQLite itself reports that it is no database and the box quotes
             // SQLite's words.
             database.folder().writeFile(QStringLiteral("notes.db"), "Backup of 4 March\nnothing else\n");
             return database.folder().file(QStringLiteral("notes.db"));
         },
         "备份无法读取：文件不是数据库（SQLite：file is not a database）", true},
        {"a truncated backup",
         [&] {
             // Half of a real backup: the box says only that it cannot be read, under the
             // cannot-restore headline.
             database.folder().writeFile(QStringLiteral("BackUp/cut.db"), whole.left(whole.size() / 2));
             return database.folder().file(QStringLiteral("BackUp/cut.db"));
         },
         "备份无法读取："},
        {"a SQLite file of another program",
         [&] {
             // This file has a Userinfo but no Checkinout, so the box names checkinout as the
             // table missing.
             return sqliteFileWith(database.folder().file(QStringLiteral("other.db")),
                                   {QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50))"),
                                    QStringLiteral("insert into Userinfo values('9', 'Stranger')")});
         },
         "备份缺少本软件数据库中的表 checkinout", true},
        // Hidden from a check that asks for type = 'trigger': SQLite makes it from its text.
        {"a trigger named sqlite_ with its type spelled otherwise",
         [&] {
             // Written straight into sqlite_master under writable_schema, with rootpage 0 as
             // triggers have. The case expects a restore that leaves the trigger behind.
             return crafted("sqlite_trigger.db",
                            {QStringLiteral("PRAGMA writable_schema=ON"),
                             QStringLiteral("insert into sqlite_master(type, name, tbl_name, rootpage, sql) values("
                                            "'Trigger', 'sqlite_spy', 'Checkinout', 0, 'CREATE TRIGGER sqlite_spy "
                                            "AFTER UPDATE ON Checkinout BEGIN DELETE FROM Checkinout; END')")});
         }},
        {"a trigger that empties Userinfo",
         [&] {
             // A trigger that would empty Userinfo as soon as punches go in. The case expects it
             // left out, with person "1" still there after the restore.
             return crafted("trigger.db",
                            {QStringLiteral("create trigger Spy after insert on Checkinout begin "
                                            "delete from Userinfo; end")});
         }},
        {"a view this program never makes",
         [&] { return crafted("view.db", {QStringLiteral("create view V_Other as select * from Userinfo")}); }},
        // Every punch of a person after the first would count as a duplicate and be lost.
        {"one more unique index on Checkinout",
         [&] {
             // Under our schema Checkinout's unique key is (Userid, Checktime); this extra index
             // would make Userid alone unique.
             return crafted("index.db", {QStringLiteral("create unique index IX_One_Punch on Checkinout (Userid)")});
         }},
        {"a V_Record that never ends",
         [&] {
             // The recursive CTE has no end condition, so selecting from this view would never
             // finish. The case expects our own V_Record after the restore; there the count query
             // below returns 11.
             return crafted("endless.db",
                            {QStringLiteral("drop view V_Record"),
                             QStringLiteral("create view V_Record as with recursive n(i) as (select 1 union all "
                                            "select i + 1 from n) select c.*, i as deviceflag from Checkinout c, n")});
         }},
        {"a table this program never makes, and a flood of them",
         [&] {
             // 2000 tables the program never uses. None of them may reach the restored schema,
             // which must equal ours.
             QStringList statements;
             for (int i = 0; i < 2000; ++i)
                 statements << QStringLiteral("create table Spy%1 (Note varchar(50))").arg(i);
             return crafted("tables.db", statements);
         }},
        {"a column default that is not ours",
         [&] {
             // Edits the stored CREATE TABLE text so that Sensorid gains DEFAULT 77. A restore
             // that succeeds must still show our column definitions.
             return crafted("default.db",
                            {QStringLiteral("PRAGMA writable_schema=ON"),
                             QStringLiteral("update sqlite_master set sql = replace(sql, 'Sensorid integer,', "
                                            "'Sensorid integer DEFAULT 77,') where name = 'Checkinout'")});
         }},
        {"our table as a view",
         [&] {
             // Userinfo made a view over Checkinout. Like the WITHOUT ROWID and virtual-table
             // cases below, it is refused as not an ordinary table.
             return crafted("userinfo_view.db",
                            {QStringLiteral("drop table Userinfo"),
                             QStringLiteral("create view Userinfo as select Userid, "
                                            "Userid as Name from Checkinout")});
         },
         "备份中的 Userinfo 不是普通的表"},
        {"our table WITHOUT ROWID",
         [&] {
             return crafted("without_rowid.db",
                            {QStringLiteral("drop table Userinfo"),
                             QStringLiteral("create table Userinfo (Userid varchar(20) primary key, Name varchar(50)) "
                                            "without rowid")});
         },
         "备份中的 Userinfo 不是普通的表"},
        {"our table as a virtual table",
         [&] {
             return crafted("virtual.db",
                            {QStringLiteral("drop table Userinfo"),
                             QStringLiteral("create virtual table Userinfo using fts4(Userid, Name)")});
         },
         "备份中的 Userinfo 不是普通的表"},
        {"our table with a generated column",
         [&] {
             // A generated Name column is named on its own, with the table and the column, rather
             // than as a table that is not ordinary.
             return crafted("generated.db",
                            {QStringLiteral("drop table Userinfo"),
                             QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50) "
                                            "generated always as (Userid || 'x'))")});
         },
         "备份中 Userinfo 表的 Name 列是生成列"},
        {"a time that is no time",
         [&] { return crafted("time.db", {QStringLiteral("update Checkinout set Checktime = 'yesterday'")}); },
         "备份中 checkinout 表第 1 行的 checktime 列不是 yyyy-MM-dd HH:mm:ss 形式的时间"},
        {"a time with a letter in its year",
         [&] {
             // A letter replaces the first digit of the year, so a pattern check that looks only
             // at the separators would let it pass.
             return crafted("time_letter.db",
                            {QStringLiteral("update Checkinout set Checktime = 'x026-03-04 08:00:00'")});
         },
         "备份中 checkinout 表第 1 行的 checktime 列不是 yyyy-MM-dd HH:mm:ss 形式的时间"},
        {"a day that no calendar has",
         [&] {
             // February 30 fits yyyy-MM-dd HH:mm:ss digit for digit but no calendar, so the check
             // has to parse the date, not only its shape.
             return crafted("time_day.db", {QStringLiteral("update Checkinout set Checktime = '2026-02-30 08:00:00'")});
         },
         "备份中 checkinout 表第 1 行的 checktime 列不是 yyyy-MM-dd HH:mm:ss 形式的时间"},
        {"an id the record order reads as a number that is none",
         [&] { return crafted("id.db", {QStringLiteral("update Checkinout set Userid = 'abc'")}); },
         "备份中 checkinout 表第 1 行的 userid 列不是数字"},
        {"a text longer than its column",
         [&] {
             // hex(zeroblob(51)) is 102 zero characters; replacing each "00" with "x" leaves 51
             // x's, one more than Name's 50.
             return crafted("long.db",
                            {QStringLiteral("update Userinfo set Name = replace(hex(zeroblob(51)), '00', 'x')")});
         },
         "备份中 userinfo 表第 1 行的 name 列不是不超过 50 个字符的文本"},
        {"a number that is text",
         [&] { return crafted("number.db", {QStringLiteral("update Checkinout set Sensorid = 'three'")}); },
         "备份中 checkinout 表第 1 行的 sensorid 列不是数字"},
        {"a number beyond its column",
         [&] { return crafted("range.db", {QStringLiteral("update Checkinout set Checked = 70000")}); },
         "备份中 checkinout 表第 1 行的 checked 列超出 -32768 到 32767 的范围"},
        {"an empty value where the column takes none",
         [&] {
             // First the NOT NULL is taken out of Checktime in the stored table text.
             const QString file = crafted("null.db",
                                          {QStringLiteral("PRAGMA writable_schema=ON"),
                                           QStringLiteral("update sqlite_master set sql = replace(sql, "
                                                          "'Checktime varchar(19) NOT NULL', 'Checktime varchar(19)') "
                                                          "where name = 'Checkinout'")});
             // Then a new connection writes the NULL, which SQLite accepts under the edited
             // schema.
             return sqliteFileWith(file, {QStringLiteral("update Checkinout set Checktime = NULL")});
         },
         "备份中 checkinout 表第 1 行的 checktime 列不能为空"},
        {"a value over the size limit",
         [&] {
             // 17 × 1024 × 1024 = 17825792 bytes of zeros in one Picture. Together with the row's
             // other values this exceeds the 17825792-byte row cap that the row-width test quotes.
             return crafted("huge.db", {QStringLiteral("update Userinfo set Picture = zeroblob(17 * 1024 * 1024)")});
         },
         "备份中 userinfo 表的一行超过"},
        {"a counter that is no number",
         [&] {
             // The Checkinout counter in sqlite_sequence is set to text, so the counter itself is
             // refused.
             return crafted("counter.db",
                            {QStringLiteral("update sqlite_sequence set seq = 'many' where name = 'Checkinout'")});
         },
         "备份中 checkinout 表的编号计数不是数字"},
        {"the same punch twice, against our unique key",
         [&] {
             // The unique constraint is removed from the stored Checkinout text, and the entries
             // for its automatic index and IX_Checkinout_Checktime are deleted, so the backup can
             // hold the same punch twice.
             const QString file =
                 crafted("twice.db",
                         {QStringLiteral("PRAGMA writable_schema=ON"),
                          QStringLiteral("update sqlite_master set sql = replace(sql, "
                                         "'CONSTRAINT IX_Checkinout UNIQUE (Userid, Checktime)', "
                                         "'Spare integer') where name = 'Checkinout'"),
                          QStringLiteral("delete from sqlite_master where name in "
                                         "('sqlite_autoindex_Checkinout_1', 'IX_Checkinout_Checktime')")});
             // Inserts a copy of every punch, making row 2 equal to row 1. Our unique key then
             // refuses row 2 as it is written.
             return sqliteFileWith(file,
                                   {QStringLiteral("insert into Checkinout(Userid, Checktime) "
                                                   "select Userid, Checktime from Checkinout")});
         },
         "备份中 checkinout 表第 2 行无法写入本软件的数据库"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.make();
        // Ids of the live database before this case, compared again after a refusal.
        const QStringList before = userIds(live());
        const QString refused = QString::fromUtf8(c.refused);
        const RestoreOutcome outcome = restore(file);
        const QString message = lastMessage();
        if (!refused.isEmpty()) {
            EXPECT_EQ(outcome, RestoreOutcome::NotABackup) << message.toStdString();
            // The message starts with the headline of its kind followed by the cause; more text
            // may follow.
            EXPECT_TRUE(message.startsWith((c.notOurs ? notOurs : cannotRestore) + refused)) << message.toStdString();
            EXPECT_EQ(ui.infos().back().icon, 3);
            EXPECT_EQ(userIds(live()), before) << "the database is as it was";
            // A refused restore keeps no .dat, since nothing was replaced.
            EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral(".dat")));
        } else {
            EXPECT_EQ(outcome, RestoreOutcome::Restored) << message.toStdString();
            // A restored case must show our schema, nothing of the crafted one, with only person
            // "1" and the punch kept.
            EXPECT_EQ(schemaOf(live()), ours) << "our schema, nothing of the backup's";
            EXPECT_EQ(userIds(live()), QStringList{QStringLiteral("1")});
            punchesAreKept(live());
            QSqlQuery q(live());
            EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from V_Record")) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 11);
            // The .dat is removed, so a later refused case can check that no .dat was made.
            QFile::remove(current() + QStringLiteral(".dat"));
        }
        EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                        .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                        .isEmpty());
        // The next case starts from the database as it was.
        closeDatabase(database.connectionName());
        // The -wal and -shm files go too, so the copied file is never read together with the
        // previous database's log.
        QFile::remove(current() + QStringLiteral("-wal"));
        QFile::remove(current() + QStringLiteral("-shm"));
        QFile::remove(current());
        // The real backup becomes the live file again, holding person "1" and the punch.
        ASSERT_TRUE(QFile::copy(backup.file, current()));
    }
}

// The box of a refused restore in each language shown: a file that is no database of this program
// is called no backup; a backup of ours that cannot be restored is called so, with its cause. What
// the program's own reading of the file found is said in the language shown and never marked as
// SQLite's words.
TEST_F(RestoreTest, ARefusedBackupIsCalledNoBackupOnlyWhenItIsNoneOfOursAndOurWordsAreNotSqlites)
{
    const BackupReport backup = backUpAPersonAndAPunch();
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    const QByteArray whole = contents(backup.file);
    const auto crafted = [&](const char *file, const QStringList &statements) {
        return changedCopy(backup.file, database.folder().file(QString::fromLatin1(file)), statements);
    };
    // The schema table's first page sends its reader past the file's end.
    QByteArray pastTheEnd = whole;
    // Bytes 16 and 17 of the SQLite header hold the page size, big-endian.
    const int pageSize = (quint8(whole[16]) << 8) | quint8(whole[17]);
    // Byte 100 is the first byte of page 1's b-tree header, right after the 100-byte file header.
    // 0x05 marks an interior table page.
    ASSERT_EQ(quint8(whole[100]), 0x05) << "the schema table spans pages: its first page is an interior one";
    // The number of pages in the file plus seven: a file of 40 pages, for instance, gives 47,
    // which lies past its end.
    const quint32 beyond = quint32(whole.size() / pageSize) + 7;
    // Bytes 108 to 111 are page 1's right-most child pointer (100 + 8 in an interior page header).
    // They are rewritten big-endian to that out-of-file page.
    for (int i = 0; i < 4; ++i)
        pastTheEnd[108 + i] = char(beyond >> (24 - 8 * i));
    database.folder().writeFile(QStringLiteral("past_the_end.db"), pastTheEnd);
    database.folder().writeFile(QStringLiteral("notes.db"), "Backup of 4 March\nnothing else\n");

    // Each case holds the file offered, its kind, and the cause that follows the headline in
    // English and in Chinese.
    const struct {
        const char *name;
        QString file;
        bool notOurs;
        QString english; // the cause after the first line
        QString chinese;
    } cases[] = {
        {"a text file", database.folder().file(QStringLiteral("notes.db")), true,
         "The backup cannot be read: the file is not a database (SQLite: file is not a database). Nothing was restored.",
         "备份无法读取：文件不是数据库（SQLite：file is not a database），未恢复任何内容。"},
        {"a SQLite file of another program",
         sqliteFileWith(database.folder().file(QStringLiteral("other.db")),
                        {QStringLiteral("create table Userinfo (Userid varchar(20), Name varchar(50))")}),
         true, "The backup lacks table checkinout of this program's database: nothing was restored.",
         "备份缺少本软件数据库中的表 checkinout，未恢复任何内容。"},
        {"ids beyond what a restore takes",
         crafted("ids.db",
                 {QStringLiteral("update sqlite_sequence set seq = 9223372036854775807 where name = 'Checkinout'")}),
         false,
         QStringLiteral("The backup's table Checkinout has reached id 9223372036854775807, above the highest a restore "
                        "takes, %1 (later records could get no id): nothing was restored.")
             .arg(kHighestRestoredId),
         QStringLiteral("备份中 Checkinout 表的编号已到 9223372036854775807，超过恢复允许的上限 %1"
                        "（之后的记录将无法取得编号），未恢复任何内容。")
             .arg(kHighestRestoredId)},
        {"two rows that clash on our unique key",
         [&] {
             // Built as in the crafted-backups test. The expected cause ends at ": ", where
             // SQLite's own error text follows.
             const QString file =
                 crafted("clash.db",
                         {QStringLiteral("PRAGMA writable_schema=ON"),
                          QStringLiteral("update sqlite_master set sql = replace(sql, "
                                         "'CONSTRAINT IX_Checkinout UNIQUE (Userid, Checktime)', "
                                         "'Spare integer') where name = 'Checkinout'"),
                          QStringLiteral("delete from sqlite_master where name in "
                                         "('sqlite_autoindex_Checkinout_1', 'IX_Checkinout_Checktime')")});
             return sqliteFileWith(file,
                                   {QStringLiteral("insert into Checkinout(Userid, Checktime) "
                                                   "select Userid, Checktime from Checkinout")});
         }(),
         false, "In the backup, table checkinout, row 2 cannot be written into this program's database: ",
         "备份中 checkinout 表第 2 行无法写入本软件的数据库："},
        {"a schema over the bound",
         crafted("schema.db",
                 {QStringLiteral("create view V_Long as select '%1' as x")
                      .arg(QString(qsizetype{1100} * 1024, QLatin1Char('x')))}),
         false,
         "The backup's schema is larger than 1048576 bytes (this program's takes under 100 KB): nothing was restored.",
         "备份的数据库结构超过 1048576 字节（本软件的不到 100 KB），未恢复任何内容。"},
        {"a schema table that points past the file's end", database.folder().file(QStringLiteral("past_the_end.db")),
         false,
         QStringLiteral("The backup cannot be read: the file is damaged (the schema table: page %1 is out of the file "
                        "or reached twice). Nothing was restored.")
             .arg(beyond),
         QStringLiteral("备份无法读取：文件已损坏（数据库结构表：第 %1 页超出文件或被重复引用），未恢复任何内容。")
             .arg(beyond)},
    };
    // Every case runs in both languages against the same live database, which no case may change.
    for (const char *language : {"English", "Chinese"}) {
        setCurrentLanguage(QString::fromLatin1(language));
        const bool english = QByteArray(language) == "English";
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            EXPECT_EQ(restore(c.file), RestoreOutcome::NotABackup) << lastMessage().toStdString();
            // The headline tells the two kinds apart: notOurs gets the no-backup line, every other
            // case the cannot-restore line.
            const QString headline = english
                ? (c.notOurs ? QStringLiteral("The chosen file is not a database backup of this program!")
                             : QStringLiteral("This backup cannot be restored:"))
                : (c.notOurs ? QStringLiteral("所选文件不是本软件的数据库备份！") : QStringLiteral("此备份无法恢复："));
            const QString cause = english ? c.english : c.chinese;
            EXPECT_TRUE(lastMessage().startsWith(headline + QLatin1Char('\n') + cause)) << lastMessage().toStdString();
            // Every refusal leaves the live database with just person "1".
            EXPECT_EQ(userIds(live()), QStringList{QStringLiteral("1")}) << "the database is as it was";
        }
    }
    // Back to the default texts, which later tests expect.
    setCurrentLanguage(QString());
}

// The write-ahead log beside a SQLite backup rewritten as SQLite writes it (every frame's checksum
// again), with `edit` applied to each frame of page `page`.
QByteArray walWithPageEdited(const QByteArray &wal, quint32 page, const std::function<void(QByteArray &)> &edit)
{
    // Reads a big-endian 32-bit word at `at`; the WAL header and frame headers store their numbers
    // big-endian.
    const auto word = [](const QByteArray &bytes, int at) {
        return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
            | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
    };
    // Writes a 32-bit value big-endian at `at`, the inverse of word.
    const auto put = [](QByteArray &bytes, int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    // The checksum's words are read in the byte order the header's magic number names.
    const bool bigEndian = (word(wal, 0) & 1) != 0;
    // The WAL checksum, taken over 8-byte steps: s0 += x0 + s1, then s1 += x1 + s0, with the two
    // 32-bit words read in the order chosen above. All sums wrap modulo 2^32.
    const auto sum = [&](const char *data, int length, quint32 &s0, quint32 &s1) {
        for (int i = 0; i < length; i += 8) {
            quint32 x[2];
            for (int k = 0; k < 2; ++k) {
                const auto *b = reinterpret_cast<const quint8 *>(data + i + (k == 0 ? 0 : 4));
                x[k] = bigEndian ? (quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3])
                                 : (quint32(b[3]) << 24 | quint32(b[2]) << 16 | quint32(b[1]) << 8 | b[0]);
            }
            s0 += x[0] + s1;
            s1 += x[1] + s0;
        }
    };
    QByteArray out = wal;
    // The WAL header is 32 bytes: the page size is at offset 8, and the seed of the running
    // checksum is at 24 and 28.
    const int pageSize = int(word(wal, 8));
    quint32 s0 = word(wal, 24);
    quint32 s1 = word(wal, 28);
    // Each frame is a 24-byte header plus one page, so with 4096-byte pages frames start at 32,
    // 4152 and 8272. Checksums chain from frame to frame, so every frame after an edit must be
    // summed again. A partial frame at the end is left as it is.
    for (int at = 32; at + 24 + pageSize <= out.size(); at += 24 + pageSize) {
        QByteArray frame = out.mid(at + 24, pageSize);
        // The frame header's first word is the page number, so only frames that carry `page` are
        // edited.
        if (word(out, at) == page)
            edit(frame);
        out.replace(at + 24, pageSize, frame);
        // The checksum covers the frame header's first 8 bytes (page number and commit size) and
        // then the page data.
        sum(out.constData() + at, 8, s0, s1);
        sum(out.constData() + at + 24, pageSize, s0, s1);
        // The new checksum goes into bytes 16 to 23 of the frame header; the salts at 8 to 15 stay
        // as they were.
        put(out, at + 16, s0);
        put(out, at + 20, s1);
    }
    return out;
}

// A backup copied from a database in use with its log beside it: a log that is not a regular file
// of the backup's owner (or, in a sticky folder, has a second name) refuses the backup, naming the log
// and its owner, since whoever put it there would choose what is restored, and the box gives the
// line that copies the backup alone; a log SQLite cannot read into the backup is named as what is at
// fault. Nothing of the database changes.
TEST_F(RestoreTest, ALogBesideTheBackupThatIsNotItsOwnOrIsDamagedRefusesIt)
{
    // The file grows: the log holds page 1 with the new page count.
    const QString backupFile = backupWithWritesInItsLog([](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral(
            "insert into Userinfo(Userid, Name, Picture) values('2', 'Person 2', zeroblob(256 * 1024))"));
    });
    ASSERT_FALSE(backupFile.isEmpty());
    const QByteArray file = contents(backupFile);
    const QByteArray log = contents(backupFile + QStringLiteral("-wal"));
    ASSERT_GT(log.size(), 0);
    // Writes the backup's main file under a new name in the test folder; each case then puts its
    // own kind of -wal beside it.
    const auto beside = [&](const char *name) {
        database.folder().writeFile(QString::fromLatin1(name), file);
        return database.folder().file(QString::fromLatin1(name));
    };
    const QString linked = beside("linked.db");
    database.folder().writeFile(QStringLiteral("real.db-wal"), log);
    // linked.db-wal is a symbolic link to a real log kept elsewhere.
    ASSERT_TRUE(QFile::link(database.folder().file(QStringLiteral("real.db-wal")), linked + QStringLiteral("-wal")));
    // The log itself, under a second name, in a sticky folder of the user's own: anybody may add a
    // name there.
    const QString twice = beside("Sticky/twice.db");
    // Mode 01777 makes the folder writable by anybody and sticky.
    ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(twice).path()).constData(), 01777), 0);
    // A hard link: the same log file appears under a second name beside twice.db.
    ASSERT_EQ(::link(QFile::encodeName(database.folder().file(QStringLiteral("real.db-wal"))).constData(),
                     QFile::encodeName(twice + QStringLiteral("-wal")).constData()),
              0);
    const QString piped = beside("piped.db");
    // A named pipe stands where the log would be.
    ASSERT_EQ(::mkfifo(QFile::encodeName(piped + QStringLiteral("-wal")).constData(), 0600), 0);
    // Its page 1 claims far more pages than the file and log hold.
    const QString damaged = beside("damaged.db");
    const QByteArray damagedLog = walWithPageEdited(log, 1, [](QByteArray &page) {
        // Bytes 28 to 31 of page 1 are the SQLite header's database size in pages. The new
        // big-endian value there is far beyond what the file and the log hold.
        page[28] = char(0x00), page[29] = char(0x0f), page[30] = char(0x42), page[31] = char(0x3f);
    });
    ASSERT_NE(damagedLog, log) << "the log holds page 1";
    database.folder().writeFile(QStringLiteral("damaged.db-wal"), damagedLog);
    // SQLite folds it in, but its page 1 is no page of a table.
    const QString schema = beside("schema.db");
    // Byte 100 of page 1, its b-tree page type, is set to a value that no b-tree page uses.
    database.folder().writeFile(QStringLiteral("schema.db-wal"),
                                walWithPageEdited(log, 1, [](QByteArray &page) { page[100] = char(0x42); }));

    // The copies belong to this process, so the expected text names the effective user as the
    // owner in every not-own case.
    const QString me = userLabel(::geteuid());
    // The expected text for a log refused as not the backup's own. It names the chosen file, its
    // size and change time as the program saw them, and the cp line that copies the backup alone.
    const auto notOwn = [&](const QString &backup, bool english) {
        const QFileInfo seen(backup);
        const QString size = QString::number(seen.size());
        const QString changed = seen.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return english
            ? QStringLiteral("This backup cannot be restored:\nThe write-ahead log %1-wal beside the backup "
                             "(owner %2) is not a regular file of the backup's owner (it is a link, a pipe, a "
                             "device, a folder, another user's, or a second name of another file in a folder "
                             "where anybody may add names): what it holds may not have been written by the "
                             "backup. Nothing was restored.\nThe program saw the chosen file at %3 bytes, last "
                             "changed %4.\nCopy the backup into a folder of your own and restore from the copy. "
                             "The copy holds what the file held when it was copied: copy it only if you know "
                             "where it came from.\nInto your home folder: cp -- %1 ~/\nThe -wal beside it, "
                             "%1-wal (owner %2), is left out because it is not the backup's: the restore lacks "
                             "what only that log held.")
                  .arg(backup, me, size, changed)
            : QStringLiteral("此备份无法恢复：\n备份旁的预写日志 %1-wal（所有者 %2）不是备份所有者的普通文件"
                             "（而是链接、管道、设备、文件夹、属于另一个用户，"
                             "或在任何人都可添加名称的文件夹中另一文件的另一个名称），"
                             "其内容可能不是备份所写，未恢复任何内容。\n程序所见的所选文件为 %3 字节，"
                             "最后修改于 %4。\n请将备份复制到您自己的文件夹中，再从副本恢复。副本保存的是复制时"
                             "文件中的内容：只有在您知道它的来历时才复制。\n复制到您的主文件夹：cp -- %1 ~/\n"
                             "备份旁的 -wal %1-wal（所有者 %2）不是备份的，因此不复制：恢复的内容中缺少只有"
                             "该日志中才有的内容。")
                  .arg(backup, me, size, changed);
    };
    const struct {
        const char *name;
        QString file;
        QString english;
        QString chinese;
    } cases[] = {
        {"a link", linked, notOwn(linked, true), notOwn(linked, false)},
        {"a second name of another file in a sticky folder", twice, notOwn(twice, true), notOwn(twice, false)},
        {"a pipe", piped, notOwn(piped, true), notOwn(piped, false)},
        {"a damaged log", damaged,
         "This backup cannot be restored:\nThe write-ahead log damaged.db-wal beside the backup cannot be read into "
         "it: the file is damaged (SQLite: database disk image is malformed). Nothing was restored.",
         "此备份无法恢复：\n备份旁的预写日志 damaged.db-wal 无法读入备份：文件已损坏（SQLite：database disk image is "
         "malformed），未恢复任何内容。"},
        {"a log that damages the schema table", schema,
         "This backup cannot be restored:\nThe write-ahead log schema.db-wal beside the backup cannot be read into it: "
         "the file is damaged (the schema table: page 1 is not a page of a table (kind 66)). Nothing was restored.",
         "此备份无法恢复：\n备份旁的预写日志 schema.db-wal 无法读入备份：文件已损坏（数据库结构表：第 1 "
         "页不是表的页（类型 66）），未恢复任何内容。"},
    };
    // The live file's bytes, which no refused case, in either language, may change.
    const QByteArray liveBefore = contents(current());
    for (const char *language : {"English", "Chinese"}) {
        setCurrentLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            EXPECT_EQ(restore(c.file), RestoreOutcome::NotABackup) << lastMessage().toStdString();
            EXPECT_EQ(lastMessage(), QByteArray(language) == "English" ? c.english : c.chinese);
            // released stays 0 over every case and both languages: the log is judged before the
            // database is ever let go.
            EXPECT_EQ(released, 0) << "the database is never let go";
            EXPECT_TRUE(contents(current()) == liveBefore) << "the database keeps its bytes";
            EXPECT_EQ(userIds(live()), QStringList{QStringLiteral("1")}) << "nothing of the log is restored";
            EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                            .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                            .isEmpty());
        }
    }
    setCurrentLanguage(QString());
}

// A backup of root's with a log beside it that another user wrote (a person renamed to "Mallory"):
// that user's writes are never restored as the backup's.
TEST_F(RestoreTest, ALogOfAnotherUserBesideTheBackupRefusesIt)
{
    // Only root can give a file to another user, so the test skips for anybody else.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a log of another user beside a backup of root's takes root to make";
    const QString written = backupWithWritesInItsLog([](QSqlDatabase &db) {
        QSqlQuery(db).exec(QStringLiteral("update Userinfo set Name = 'Mallory' where Userid = '1'"));
    });
    ASSERT_FALSE(written.isEmpty());
    // Copies of the backup and of its log, made inside BackUp/ while the writer still holds the
    // original open.
    const QString backupFile = backupFolder() + QStringLiteral("copied.db");
    ASSERT_TRUE(QFile::copy(written, backupFile));
    ASSERT_TRUE(QFile::copy(written + QStringLiteral("-wal"), backupFile + QStringLiteral("-wal")));
    // Closing the writer now checkpoints only the original; the copies keep their log as written.
    closeWriter();
    // Owner and group 65534 make the log another user's. The box must name that user both by label
    // and by number.
    ASSERT_EQ(::chown(QFile::encodeName(backupFile + QStringLiteral("-wal")).constData(), 65534, 65534), 0);
    // Every file in BackUp/, System entries included, is recorded with its bytes, to show the
    // refusal created, removed and changed nothing there.
    const QStringList names = QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    std::map<QString, QByteArray> held;
    for (const QString &name : names)
        held[name] = contents(backupFolder() + name);
    const QByteArray liveBefore = contents(current());

    EXPECT_EQ(restore(backupFile), RestoreOutcome::NotABackup) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(backupFile + QStringLiteral("-wal（所有者 ") + userLabel(65534)))
        << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("65534"))) << lastMessage().toStdString();
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(contents(current()) == liveBefore) << "the database keeps its bytes";
    EXPECT_EQ(queryRows(live(), QStringLiteral("select Name from Userinfo")), QStringList{QStringLiteral("Person 1")});
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), names);
    for (const QString &name : names)
        EXPECT_TRUE(contents(backupFolder() + name) == held[name]) << name.toStdString();
    EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                    .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());

    // The same log as the backup's owner's is read.
    ASSERT_EQ(::chown(QFile::encodeName(backupFile + QStringLiteral("-wal")).constData(), 0, 0), 0);
    // With the log owned by root, the backup's owner, the renamed person comes back from the log
    // into the live database.
    EXPECT_EQ(restore(backupFile), RestoreOutcome::Restored) << lastMessage().toStdString();
    EXPECT_EQ(queryRows(live(), QStringLiteral("select Name from Userinfo")), QStringList{QStringLiteral("Mallory")});
}

// Backups of the schemas this program takes are restored with every row equal: the oldest as an
// older version left it (then brought up to date as a start would), as this program brought it up
// to date, and the current one with rows in every kind of column; counters are kept.
TEST_F(RestoreTest, BackupsOfTheSchemasWeTakeRestoreEveryRow)
{
    // Rows inserted into the oldest schema, run after its script in the first two cases.
    const QString oldRows = QStringLiteral(PALVENORA_SOURCE_DIR "/tests/core/database/fixtures/old_rows_sqlite.sql");
    // Each case is a list of scripts to run on a new file, plus an optional step afterwards: none,
    // the program's upgrade and update scripts, or rows of every column kind.
    const struct {
        const char *name;
        QStringList scripts;
        std::function<void(QSqlDatabase &)> then;
    } cases[] = {
        {"the oldest schema", {oldestSchemaScriptPath(true), oldRows}, {}},
        {"the oldest schema once this program brought it up to date",
         {oldestSchemaScriptPath(true), oldRows},
         [](QSqlDatabase &db) {
             UpgradeDatabase(db);
             RunUpdateScripts(db);
         }},
        {"the current schema",
         {creationScriptPath(true)},
         [](QSqlDatabase &db) {
             QSqlQuery q(db);
             EXPECT_TRUE(q.exec(QStringLiteral("insert into Userinfo(Userid, Name, Picture, Birthday) "
                                               "values('1', 'One', x'00ff10', '1990-02-03 00:00:00')")));
             EXPECT_TRUE(
                 q.exec(QStringLiteral("insert into Userinfo(Userid, Name, Cardnum) values('2', '名字', '77')")));
             // 30 punches alternate between users 1 and 2 at minutes 00 to 29. With ids 1 to 30,
             // the delete leaves 25 rows and the counter at 30.
             for (int i = 0; i < 30; ++i)
                 EXPECT_TRUE(q.exec(QStringLiteral("insert into Checkinout(Userid, Checktime, Sensorid) "
                                                   "values('%1', '2026-03-04 08:%2:00', 3)")
                                        .arg(1 + i % 2)
                                        .arg(i, 2, 10, QLatin1Char('0'))));
             // Deleted punches leave the counter above the highest id; it is kept.
             EXPECT_TRUE(q.exec(QStringLiteral("delete from Checkinout where Logid > 25")));
             EXPECT_TRUE(q.exec(QStringLiteral("insert into BasePara(Company) values('Our company')")));
         }},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new file per case: taken1.db, taken2.db, taken3.db.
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
        // What the rows must be: the backup brought up to date as a start brings it.
        const QString expected = database.folder().file(QStringLiteral("expected%1.db").arg(n));
        // Removes an expected file left from an earlier run before the copy, since QFile::copy
        // will not overwrite.
        QFile::remove(expected);
        ASSERT_TRUE(QFile::copy(file, expected));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(expected);
            ASSERT_TRUE(db.open());
            UpgradeDatabase(db);
        }
        closeDatabase(name);

        EXPECT_EQ(restore(file), RestoreOutcome::Restored) << lastMessage().toStdString();
        const std::map<QString, QStringList> restored = allRows(live());
        const std::map<QString, QStringList> wanted = allRowsOfFile(expected);
        // Only the tables of the expected file are compared, each one required in the restored
        // database; tables it lacks are not checked.
        for (const auto &[table, rows] : wanted) {
            SCOPED_TRACE(table.toStdString());
            ASSERT_TRUE(restored.count(table));
            EXPECT_EQ(restored.at(table), rows);
        }
        EXPECT_EQ(userIds(live()).value(0), QStringLiteral("1"));
        QSqlQuery q(live());
        EXPECT_TRUE(
            q.exec(QStringLiteral("insert into Checkinout(Userid, Checktime) values('1', '2026-03-06 08:00:00') "
                                  "returning Logid"))
            && q.next());
        // The counter in case 3 stood at 30 after ids 26 to 30 were deleted, so the next id is 31.
        // The two older cases expect 2.
        EXPECT_EQ(q.value(0).toInt(), n == 3 ? 31 : 2) << "the next id follows the backup's counter";
        QFile::remove(current() + QStringLiteral(".dat"));
    }
}

// Only a regular file, not reached through a link, of at most 4 GiB is taken; the file is looked
// at and copied on the runner, so a pipe that no one writes never holds the window.
TEST_F(RestoreTest, OnlyARegularFileOfAtMost4GiBIsTaken)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    // The one message for a pipe, a link and a folder alike.
    const QString notRegular = QStringLiteral("所选文件不是普通文件（链接、管道、设备或文件夹），未恢复任何内容。");

    QString pipe = database.folder().file(QStringLiteral("pipe.db"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Were the pipe opened to be read, this writer would let the read end after a while.
    std::atomic<bool> finished{false};
    // Sleeps 60 × 50 ms = 3 s before trying, then tries every 50 ms for up to 200 rounds, 10 s in
    // all. A non-blocking open of a FIFO for writing succeeds only while a reader has it open, so
    // the thread gets through only if someone opened the pipe to read.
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
    // Stops and joins the writer however the test ends, so the thread never outlives the variables
    // it captured.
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
             // A symbolic link to a real, valid backup, refused only for being a link.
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
             // One byte over kMaxRestoreFileSize. resize makes the file sparse.
             EXPECT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(kMaxRestoreFileSize + 1));
             return huge.fileName();
         },
         QStringLiteral("所选文件大于 4 GiB，未恢复任何内容。")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = contents(current());
        // Every case is NotAFile, with released at 0 throughout and the live bytes unchanged.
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
    // 64 << 20 = 64 MiB of sparse zeros: enough for the copy to still be running when Stop is
    // pressed.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(qint64{64} << 20));
    big.close();
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    // Release and reopen only count here. The connection stays open, and a final released of 0
    // shows the stop came before the database was let go.
    env.chooseFile = [&](const QString &) { return big.fileName(); };
    env.releaseDatabase = [this] { ++released; };
    env.reopenDatabase = [this] { ++reopened; };
    // The title becomes the progress window's caption, as checked below.
    env.title = QStringLiteral("Restore database");

    std::optional<RestoreOutcome> outcome;
    {
        // The runner is scoped, so it is destroyed when this block ends, after the outcome has
        // arrived.
        JobRunner runner(QStringLiteral("restore-stop-test"));
        RestoreDatabase(runner, database.info(), env, [&](RestoreOutcome done) { outcome = done; });
        EXPECT_TRUE(ui.progressShown) << "the copy runs under the progress window";
        EXPECT_EQ(ui.progressCaptionText, QStringLiteral("Restore database"));
        // Stop is pressed while the big file is still being copied.
        ui.pressStop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, testsupport::kHungAfterMs));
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

// Stop while the rows go into the database: the transaction is rolled back and the data is as it was.
TEST_F(RestoreTest, StopWhileTheRowsAreCopiedKeepsTheDatabase)
{
    addUser(database.db(), QStringLiteral("1"));
    {
        QSqlQuery q(database.db());
        // i runs from 0 to 299999: the user is 1 + i % 100 and the time is i / 100 minutes after
        // midnight. Minute 0 takes users 1 to 100, and i = 100 is user 1 at minute 1, so every
        // (Userid, Checktime) pair is distinct.
        ASSERT_TRUE(
            q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                                  "INSERT INTO Checkinout(Userid, Checktime) SELECT 1 + i % 100, "
                                  "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', (i / 100) || ' minutes') FROM n")));
    }
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    {
        QSqlQuery q(database.db());
        // The live table is emptied and person "2" added, so a rolled-back restore shows 0 punches
        // and users "1" and "2".
        ASSERT_TRUE(q.exec(QStringLiteral("delete from Checkinout")));
    }
    addUser(database.db(), QStringLiteral("2"));
    RestoreEnvironment env;
    env.serverIsLocal = [] { return true; };
    env.chooseFile = [&](const QString &) { return backup.file; };
    // Release closes the live connection, as the program would; reopen only counts, and live()
    // opens the connection for the checks.
    env.releaseDatabase = [this] {
        ++released;
        closeDatabase(database.connectionName());
    };
    env.reopenDatabase = [this] { ++reopened; };

    std::optional<RestoreOutcome> outcome;
    {
        JobRunner runner(QStringLiteral("restore-stop-rows-test"));
        RestoreDatabase(runner, database.info(), env, [&](RestoreOutcome done) { outcome = done; });
        // The backup is copied and checked before its rows go in: long in the sanitizer build.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ui.progressStepText == QStringLiteral("Checkinout") || outcome; }, testsupport::kHungAfterMs));
        // Stop comes once the step text names Checkinout, while its rows are being written. If the
        // outcome arrived first, the Stopped check below fails.
        ui.pressStop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, testsupport::kHungAfterMs));
    }
    EXPECT_EQ(*outcome, RestoreOutcome::Stopped);
    // Released and reopened once each: a restore stopped after the release hands the database
    // back.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(userIds(live()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QSqlQuery q(live());
    EXPECT_TRUE(q.exec(QStringLiteral("select count(*) from Checkinout")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
    // No .dat is kept when the rows were rolled back.
    EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral(".dat")));
}

TEST_F(RestoreTest, NoChoiceOrTheDatabaseItselfDoesNothing)
{
    // An empty choice and the live file itself both count as no choice: there is no release and no
    // box.
    EXPECT_EQ(restore(QString()), RestoreOutcome::NotChosen);
    EXPECT_EQ(restore(current()), RestoreOutcome::NotChosen);
    EXPECT_EQ(released, 0);
    EXPECT_TRUE(ui.infos().empty());
}

// Another writer holding the database keeps it: the restore waits for the write lock, then gives up
// and says why; nothing changed.
TEST_F(RestoreTest, AWriterHoldingTheDatabaseMakesTheRestoreFailWithItsCause)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    addUser(database.db(), QStringLiteral("2"));
    const QString other = QStringLiteral("other-writer");
    // A second connection on the live file, closed by the guard below however the test ends.
    ASSERT_TRUE(openDatabase(database.info(), other, MissingSqliteFile::Refuse).ok);
    const auto closeOther = qScopeGuard([&] { closeDatabase(other); });
    {
        QSqlQuery holding(QSqlDatabase::database(other, false));
        // BEGIN IMMEDIATE takes SQLite's write lock on the live file and keeps it until COMMIT, so
        // the restore runs into it.
        ASSERT_TRUE(holding.exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_EQ(restore(backup.file), RestoreOutcome::Failed);
        ASSERT_TRUE(holding.exec(QStringLiteral("COMMIT")));
    }
    // Reopened once: the restore released the database, then gave it back when it failed.
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(userIds(live()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_FALSE(QFileInfo::exists(current() + QStringLiteral(".dat")));
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message,
              QStringLiteral("恢复数据库失败！\n原因：数据库正被其他连接占用（SQLite：database is locked）"));
}

// A SQLite schema of views not ours whose IN lists hold a million numbers each: megabytes of text
// that SQLite would parse at many times their size before any statement on the file runs.
QString withLongInLists(const QString &backup, const QString &target, int views)
{
    // "0,1,…,999999" has 5888890 digits and 999999 commas, 6888889 characters in all, so reserving
    // 7 million avoids any regrowth.
    QString numbers = QStringLiteral("0");
    numbers.reserve(qsizetype{7} * 1000 * 1000);
    for (int i = 1; i < 1000 * 1000; ++i)
        numbers += QLatin1Char(',') + QString::number(i);
    QStringList statements{QStringLiteral("PRAGMA writable_schema=ON")};
    // Rows are written straight into sqlite_master, so the huge text is stored without being
    // parsed; rootpage 0 is what views have.
    for (int v = 0; v < views; ++v)
        statements << QStringLiteral("insert into sqlite_master(type, name, tbl_name, rootpage, sql) values('view', "
                                     "'v%1', 'v%1', 0, 'create view v%1 as select 1 as x where 1 in (%2)')")
                          .arg(v)
                          .arg(numbers);
    return changedCopy(backup, target, statements);
}

// A schema far beyond ours is refused from its size in the file, before SQLite parses any of it:
// memory stays bounded (before, SQLite took about 30 times the schema's size).
TEST_F(RestoreTest, ASchemaFarLargerThanOursIsRefusedBeforeSqliteParsesIt)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    // Two views of about 6.9 MB each give the schema about 13.8 MB of text, far over the
    // 1048576-byte bound.
    const QString file = withLongInLists(backup.file, database.folder().file(QStringLiteral("views.db")), 2);
    // Person "2" exists only in the live database, which must keep both users after the refusal.
    addUser(database.db(), QStringLiteral("2"));

    // Peak memory is measured from here, so only the restore counts.
    ASSERT_TRUE(testsupport::resetPeakMemory());
    EXPECT_EQ(restore(file), RestoreOutcome::NotABackup) << lastMessage().toStdString();
    const qint64 peak = testsupport::peakMemoryBytes();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("此备份无法恢复：\n备份的数据库结构超过 1048576 字节"
                             "（本软件的不到 100 KB），未恢复任何内容。"));
    // The peak is only checked where the measure means something, and must stay under 200 MiB (200
    // << 20).
    if (testsupport::kPeakMemoryMeaningful) {
        EXPECT_LT(peak, qint64{200} << 20);
    }
    EXPECT_EQ(userIds(live()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// SQLite parses the whole schema before a statement runs, where no progress handler reaches: Stop
// interrupts that parsing, and VACUUM INTO (the kept ".dat" copy) as well.
TEST_F(RestoreTest, StopInterruptsTheSchemasParsingAndTheDatCopy)
{
    const QString file = withLongInLists(current(), database.folder().file(QStringLiteral("views.db")), 2);
    {
        sqlite3 *db = nullptr;
        // Opened read-only, so nothing of the crafted file changes.
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        QElapsedTimer sinceStart;
        sinceStart.start();
        sqlite3_stmt *statement = nullptr;
        {
            // The lambda turns true once 100 ms have passed; while the guard is alive that counts
            // as Stop.
            const SqliteInterruptOnStop interrupt(db, [&] { return sinceStart.elapsed() > 100; });
            // Preparing any statement makes SQLite parse the whole schema first, so the interrupt
            // must land inside the prepare.
            EXPECT_NE(sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_list", -1, &statement, nullptr), SQLITE_OK);
        }
        EXPECT_EQ(sqlite3_errcode(db), SQLITE_INTERRUPT) << sqlite3_errmsg(db);
        // statement may be null after a failed prepare; finalizing a null statement is a no-op in
        // SQLite.
        sqlite3_finalize(statement);
        sqlite3_close_v2(db);
    }
    {
        QSqlQuery q(database.db());
        // 300000 punches give VACUUM INTO enough work to reach its stop check.
        ASSERT_TRUE(
            q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
                                  "INSERT INTO Checkinout(Userid, Checktime) SELECT 1 + i % 100, "
                                  "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01', (i / 100) || ' minutes') FROM n")));
    }
    const QString copy = database.folder().file(QStringLiteral("copy.db"));
    // The stop callback is true from the start; the copy must fail, naming the interrupt.
    const FileStepResult stopped = VacuumInto(current(), copy, [] { return true; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_TRUE(stopped.error.contains(QStringLiteral("interrupt"))) << stopped.error.toStdString();
}

// A row is measured in the file before SQLite loads it: a row of many large values is refused with
// memory bounded (before, every value was read, and converted, before any was checked), while a
// picture at the value cap still restores.
TEST_F(RestoreTest, ARowBeyondTheCapIsRefusedBeforeItIsReadAndAPictureAtTheCapRestores)
{
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    const QString large = QStringLiteral("zeroblob(15 * 1024 * 1024)");
    // Eight values of 15 MiB in one BasePara row, 120 MiB in all: each value is below the cap, but
    // the row is far over 17825792 bytes.
    const QString wide = changedCopy(
        backup.file, database.folder().file(QStringLiteral("wide.db")),
        {QStringLiteral(
             "insert into BasePara(Company, contacts, address, country, telephone, faxnumber, email, website) "
             "values(%1, %1, %1, %1, %1, %1, %1, %1)")
             .arg(large)});
    ASSERT_TRUE(testsupport::resetPeakMemory());
    EXPECT_EQ(restore(wide), RestoreOutcome::NotABackup) << lastMessage().toStdString();
    const qint64 peak = testsupport::peakMemoryBytes();
    EXPECT_EQ(lastMessage(),
              QStringLiteral("此备份无法恢复：\n备份中 basepara 表的一行超过 17825792 字节，"
                             "未恢复任何内容。"));
    if (testsupport::kPeakMemoryMeaningful) {
        EXPECT_LT(peak, qint64{200} << 20);
    }
    EXPECT_EQ(userIds(live()), QStringList{QStringLiteral("1")});

    // A Picture of exactly kMaxBackupValueBytes must still restore.
    const QString picture =
        changedCopy(backup.file, database.folder().file(QStringLiteral("picture.db")),
                    {QStringLiteral("update Userinfo set Picture = zeroblob(%1)").arg(kMaxBackupValueBytes)});
    ASSERT_TRUE(testsupport::resetPeakMemory());
    EXPECT_EQ(restore(picture), RestoreOutcome::Restored) << lastMessage().toStdString();
    const qint64 picturePeak = testsupport::peakMemoryBytes();
    if (testsupport::kPeakMemoryMeaningful) {
        // A picture at the cap may use more memory than the refusal, but stays under 300 MiB.
        EXPECT_LT(picturePeak, qint64{300} << 20);
    }
    QSqlQuery q(live());
    EXPECT_TRUE(q.exec(QStringLiteral("select length(Picture) from Userinfo")) && q.next());
    EXPECT_EQ(q.value(0).toLongLong(), kMaxBackupValueBytes);
    std::printf("peak: a refused wide row %lld MB, a picture at the cap %lld MB\n", peak >> 20, picturePeak >> 20);
}

// Pictures spaced by rows without one, each landing in another slot of the writer's batch: memory
// stays that of one picture, not of every picture a slot ever held (before, about 478 MB).
TEST_F(RestoreTest, PicturesSpacedByRowsWithoutOneAreLetGoOnceWritten)
{
    QStringList statements;
    int user = 0;
    // Picture k follows k rows without one, so users are numbered up to 1 + 2 + … + 24 = 300, of
    // which 24 have pictures.
    for (int picture = 0; picture < 24; ++picture) {
        for (int plain = 0; plain < picture; ++plain)
            statements << QStringLiteral("insert into Userinfo(Userid, Name) values('%1', 'Plain')").arg(++user);
        statements << QStringLiteral(
                          "insert into Userinfo(Userid, Name, Picture) values('%1', 'Pictured', zeroblob(%2))")
                          .arg(++user)
                          .arg(kMaxBackupValueBytes);
    }
    addUser(database.db(), QStringLiteral("1"));
    const BackupReport backup = backUp(database.info());
    ASSERT_EQ(backup.outcome, BackupOutcome::Done);
    // Userinfo is emptied first, so the crafted file holds exactly these 300 rows.
    const QString pictures = changedCopy(backup.file, database.folder().file(QStringLiteral("pictures.db")),
                                         QStringList{QStringLiteral("delete from Userinfo")} + statements);
    QFile::remove(backup.file);

    ASSERT_TRUE(testsupport::resetPeakMemory());
    EXPECT_EQ(restore(pictures), RestoreOutcome::Restored) << lastMessage().toStdString();
    const qint64 peak = testsupport::peakMemoryBytes();
    if (testsupport::kPeakMemoryMeaningful) {
        EXPECT_LT(peak, qint64{200} << 20);
    }
    // Expects "300|24|" followed by 24 times the cap: every row back, with every picture at full
    // length.
    EXPECT_EQ(queryRows(live(), QStringLiteral("select count(*), count(Picture), sum(length(Picture)) from Userinfo")),
              (QStringList{QStringLiteral("%1|24|%2").arg(user).arg(qint64{24} * kMaxBackupValueBytes)}));
    std::printf("peak: 24 pictures spaced by rows without one %lld MB\n", peak >> 20);
}

// A backup copied from a database in use has its last writes in the "-wal" beside it: they are
// restored, and neither the chosen file nor its log is written.
TEST_F(RestoreTest, ABackupWithItsWriteAheadLogBesideItRestoresTheLastWrites)
{
    // Person "2" is written through the log writer, so it exists only in the -wal.
    const QString backupFile = backupWithWritesInItsLog([](QSqlDatabase &db) { addUser(db, QStringLiteral("2")); });
    ASSERT_FALSE(backupFile.isEmpty());
    const QString log = backupFile + QStringLiteral("-wal");
    ASSERT_GT(QFileInfo(log).size(), 0);
    const QByteArray fileBefore = contents(backupFile);
    const QByteArray logBefore = contents(log);
    const QString alone = database.folder().file(QStringLiteral("alone.db"));
    // A copy of the main file alone proves that person "2" is not in it.
    ASSERT_TRUE(QFile::copy(backupFile, alone));
    ASSERT_EQ(userIdsOfFile(alone), QStringList{QStringLiteral("1")}) << "person 2 is only in the log";

    EXPECT_EQ(restore(backupFile), RestoreOutcome::Restored) << lastMessage().toStdString();
    EXPECT_EQ(userIds(live()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Neither the chosen file nor its log may be written by the restore.
    EXPECT_EQ(contents(backupFile), fileBefore);
    EXPECT_EQ(contents(log), logBefore);
    EXPECT_TRUE(QDir(database.folder().file(QStringLiteral("DB")))
                    .entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
}

// The previous database kept as ".dat" and every backup hold every person and password hash: they
// are the owner's alone, also when the database itself was left open to its group or to others.
TEST_F(RestoreTest, TheKeptDatAndTheBackupAreTheOwnersAloneWhateverTheDatabasesMode)
{
    addUser(database.db(), QStringLiteral("1"));
    // Modes that let the group, or everybody, read the live database.
    for (const mode_t live : {mode_t(0640), mode_t(0660), mode_t(0666)}) {
        SCOPED_TRACE(live);
        // Set before each backup, since a previous round's restore put a new live file in place.
        ASSERT_EQ(::chmod(QFile::encodeName(current()).constData(), live), 0);
        const BackupReport backup = backUp(database.info());
        ASSERT_EQ(backup.outcome, BackupOutcome::Done) << backup.error.toStdString();
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(backup.file).constData(), &info), 0);
        // The backup is 0600, whatever mode the source had.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "the backup";

        // The .dat from the previous round goes, so the stat below sees this round's.
        QFile::remove(current() + QStringLiteral(".dat"));
        // Set again right before the restore, so the file kept as .dat carries the mode under
        // test.
        ASSERT_EQ(::chmod(QFile::encodeName(current()).constData(), live), 0);
        EXPECT_EQ(restore(backup.file), RestoreOutcome::Restored) << lastMessage().toStdString();
        ASSERT_EQ(::stat(QFile::encodeName(current() + QStringLiteral(".dat")).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << "the kept .dat";
    }
}

// What a killed restore or backup left in the database's folder goes at the next restore or
// backup; a running one's copy stays.
TEST_F(RestoreTest, TheNextRestoreOrBackupRemovesWhatAKilledRunLeft)
{
    QProcess ended;
    // A sleep process is started and killed to get the run mark of a process that no longer runs.
    ended.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(ended.waitForStarted());
    const QString deadMark = RunMarkOf(ended.processId());
    ASSERT_FALSE(deadMark.isEmpty());
    ended.kill();
    ended.waitForFinished();
    const QString folder = QFileInfo(current()).absolutePath();
    // Makes a hidden "<database file>.<mark>.<12 hex>.part" in the database's folder: the form a
    // run leaves there, tied to the run by its mark.
    const auto leftover = [&](const QString &mark) {
        QString name = folder + QStringLiteral("/.") + QFileInfo(current()).fileName() + QLatin1Char('.') + mark
            + QStringLiteral(".0123456789ab.part");
        database.folder().writeFile(QDir(database.folder().path()).relativeFilePath(name), "copy");
        return name;
    };
    for (const bool backingUp : {false, true}) {
        SCOPED_TRACE(backingUp ? "backup" : "restore");
        const QString dead = leftover(deadMark);
        // A leftover carrying this process's own mark stands for a run that is still going; it
        // must stay.
        const QString live = leftover(RunMark());
        if (backingUp)
            EXPECT_EQ(backUp(database.info()).outcome, BackupOutcome::Done);
        else
            EXPECT_EQ(restore(QString()), RestoreOutcome::NotChosen);
        EXPECT_FALSE(QFileInfo::exists(dead));
        EXPECT_TRUE(QFileInfo::exists(live));
        QFile::remove(live);
    }
}

TEST(PostgresBackupTest, ADumpRestoresTheDatabaseAndOnlyOurDumpsAreAccepted)
{
    // Needs a Postgres server to run against.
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
    // A Postgres backup is "Sql_" followed by the day as yyyyMMdd and ".dat" in BackUp/.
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
    // A second database without our tables; its dump is a real archive, but not ours.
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
    // The text file, a third of the real archive, and the foreign dump are each refused as no
    // backup.
    for (const QString &file : {database.folder().file(QStringLiteral("notes.dat")), database.folder().file(QStringLiteral("cut.dat")), foreign}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_EQ(restoreFrom(file), RestoreOutcome::NotABackup);
    }
    // None of the refusals let the database go, and users "2" and "3" remain.
    EXPECT_EQ(released, 0);
    EXPECT_EQ(userIds(database.db()), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));

    EXPECT_EQ(restoreFrom(backup.file), RestoreOutcome::Restored);
    EXPECT_EQ(released, 1);
    // Released once and not reopened; the restored database holds users "1" and "2" again.
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(userIds(database.db()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(PostgresBackupTest, AnEmptyDatabaseNameIsRefused)
{
    // Host set, database name empty: PgDump must report failure.
    DbConnectionInfo unnamed;
    unnamed.kind = DbConnectionInfo::Kind::Postgres;
    unnamed.host = QStringLiteral("127.0.0.1");
    EXPECT_FALSE(PgDump(unnamed, QStringLiteral("/nonexistent/never.dat")).ok);
}

} // namespace
