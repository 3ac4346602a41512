/*
 * Tests the two logs. AddOpLog inserts one OPLog row per call through the target given to
 * setOpLogTarget. WriteErrLog records failures by section in the program folder's err.log. The
 * fixture opens a private in-memory SQLite connection, creates the table, and points the target at
 * two callbacks: one returns that connection and one returns the current operator id. Each test
 * can therefore change the id or the clock between calls and read the rows back in insertion
 * order. A PostgreSQL variant repeats the insert on a database the test creates and drops, and
 * skips when no server is configured.
 */
#include "core/logs/ErrLog.h"
#include "core/logs/OpLog.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/TempProgramFolder.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace core;

namespace {

// One OPLog row as read back; Logid is left out because the tests rely only on its order.
struct OpLogRow {
    int opid;
    QString text;
    QString time;
};

class OpLogTest : public ::testing::Test {
protected:
    // A fresh name per fixture keeps this connection apart from every other entry in Qt's
    // process-wide list of named connections.
    QString connection = QStringLiteral("oplog-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The expected times come from this clock: 14:03:07 for the first row, then 14:04:07 after
    // advanceSeconds(60).
    platform::ManualClock clock{QDateTime(QDate(2024, 5, 17), QTime(14, 3, 7))};
    int operatorId = 7;

    void SetUp() override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        // An in-memory SQLite database lives only as long as its connection, so closing the
        // connection also loses the table.
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(createTable());
        // The operator callback is read at each insert, as changing operatorId between two calls
        // shows. Both callbacks capture this, so the target must be cleared before the fixture
        // goes.
        setOpLogTarget({[this] { return QSqlDatabase::database(connection, false); }, [this] { return operatorId; }});
    }
    void TearDown() override
    {
        // Cleared first, so the captured this is not reached once the fixture is gone.
        setOpLogTarget({});
        QSqlDatabase::database(connection, false).close();
        // removeDatabase comes after close, and after the handle made in SetUp has left scope, so
        // Qt does not find the connection still in use.
        QSqlDatabase::removeDatabase(connection);
    }

    bool createTable()
    {
        // SQLite does not enforce varchar lengths, so the 250-character cut checked below has to
        // come from AddOpLog. Optime's 19 is exactly the length of "yyyy-MM-dd hh:mm:ss".
        return QSqlQuery(QSqlDatabase::database(connection, false))
            .exec(QStringLiteral("create table OPLog (Logid integer primary key autoincrement, "
                                 "OPid integer, OPlog varchar(250), Optime varchar(19))"));
    }
    bool exec(const QString &sql) { return QSqlQuery(QSqlDatabase::database(connection, false)).exec(sql); }
    QStringList texts()
    {
        QStringList out;
        for (const OpLogRow &r : rows())
            out << r.text;
        return out;
    }
    std::vector<OpLogRow> rows()
    {
        std::vector<OpLogRow> out;
        QSqlQuery q(QSqlDatabase::database(connection, false));
        // Logid grows with each insert, so ordering by it returns the rows in the order AddOpLog
        // wrote them.
        q.exec(QStringLiteral("select OPid, OPlog, Optime from OPLog order by Logid"));
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        return out;
    }
};

TEST_F(OpLogTest, WritesTheOperatorTheTextAndTheTime)
{
    AddOpLog(QStringLiteral("删除员工1001"));
    // Changed between the calls to show that the operator id and the time are taken at each
    // insert, not once when the target is set.
    operatorId = 3;
    clock.advanceSeconds(60);
    // A quote, a statement separator and a comment marker: the text must come back verbatim and
    // the table must survive.
    const QString awkward = QStringLiteral("由文件“ it's; drop table OPLog; -- ”导入员工");
    AddOpLog(awkward);
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].opid, 7);
    EXPECT_EQ(r[0].text, QStringLiteral("删除员工1001"));
    EXPECT_EQ(r[0].time, "2024-05-17 14:03:07");
    EXPECT_EQ(r[1].opid, 3);
    EXPECT_EQ(r[1].text, awkward);
    EXPECT_EQ(r[1].time, "2024-05-17 14:04:07");
}

TEST_F(OpLogTest, LongTextsAreCutToTheColumn)
{
    // 300 copies of one non-ASCII character. The cut keeps 250 characters, where 250 bytes of
    // their three-byte UTF-8 form would hold only 83.
    AddOpLog(QString(300, QChar(0x5220)));
    const auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, QString(250, QChar(0x5220)));
}

// The action being logged stands whatever the database does: AddOpLog neither throws nor leaves
// anything behind that stops the next row.
TEST_F(OpLogTest, DatabaseErrorsAreSwallowed)
{
    // The insert refused: no row, and the connection takes the next one.
    ASSERT_TRUE(exec(QStringLiteral("create trigger refuse before insert on OPLog when new.OPlog = 'refused' "
                                    "begin select raise(abort, 'refused by the database'); end")));
    // The trigger fires only for this exact text, so it refuses one insert and the next call shows
    // the connection still usable.
    EXPECT_NO_THROW(AddOpLog(QStringLiteral("refused")));
    EXPECT_TRUE(texts().isEmpty());
    AddOpLog(QStringLiteral("after the refusal"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("after the refusal")});

    // No table to write to.
    ASSERT_TRUE(exec(QStringLiteral("drop table OPLog")));
    EXPECT_NO_THROW(AddOpLog(QStringLiteral("no table")));
    // Recreated empty, so only the row written afterwards can appear.
    ASSERT_TRUE(createTable());
    AddOpLog(QStringLiteral("table back"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("table back")});

    // A closed database stays closed: nothing is reopened behind the data module's back.
    QSqlDatabase::database(connection, false).close();
    EXPECT_NO_THROW(AddOpLog(QStringLiteral("closed database")));
    // Closing the in-memory connection has already discarded the table; the check is only that the
    // connection is left closed.
    EXPECT_FALSE(QSqlDatabase::database(connection, false).isOpen());

    setOpLogTarget({});
    // An empty target, as before any database is set, must not throw either.
    EXPECT_NO_THROW(AddOpLog(QStringLiteral("no database yet")));
}

// The same insert on the server database, in a database of its own that the test drops.
TEST(OpLogPostgresTest, WritesOnTheServer)
{
    // Without PGHOST the test skips on a developer machine, but fails under CI so that a missing
    // server setting there is not passed over silently.
    if (qEnvironmentVariableIsEmpty("PGHOST")) {
        if (qgetenv("CI") == "true")
            FAIL() << "PGHOST is not set under CI";
        GTEST_SKIP() << "no PostgreSQL server (PGHOST)";
    }
    // Id128 gives 32 hex digits with no braces or dashes. Twelve of them make a name unlikely to
    // clash with another run and usable unquoted in create and drop database.
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString dbName = QStringLiteral("oplog_") + suffix;
    const auto connect = [](const QString &name, const QString &database) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(qEnvironmentVariable("PGHOST"));
        db.setPort(qEnvironmentVariableIntValue("PGPORT"));
        db.setUserName(qEnvironmentVariable("PGUSER", QStringLiteral("postgres")));
        db.setDatabaseName(database);
        return db;
    };
    const QString adminName = QStringLiteral("oplog-admin-") + suffix;
    const QString testName = QStringLiteral("oplog-pg-") + suffix;
    {
        // The admin connection uses the postgres database, because the test database does not
        // exist yet and cannot be dropped while connected to.
        QSqlDatabase admin = connect(adminName, QStringLiteral("postgres"));
        ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
        ASSERT_TRUE(QSqlQuery(admin).exec(QStringLiteral("create database ") + dbName));
        {
            QSqlDatabase db = connect(testName, dbName);
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
                "create table OPLog (Logid serial primary key, OPid integer, OPlog varchar(250), Optime varchar(19))")));
            platform::ManualClock clock(QDateTime(QDate(2024, 5, 17), QTime(14, 3, 7)));
            // The connection is looked up by name without opening, as the fixture does; the
            // operator id is fixed at 12.
            setOpLogTarget({[testName] { return QSqlDatabase::database(testName, false); }, [] { return 12; }});
            AddOpLog(QString(300, QChar(0x5220)));
            AddOpLog(QStringLiteral("it's ok"));
            // Cleared before the connection is removed, so the captured name is not used
            // afterwards.
            setOpLogTarget({});
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("select OPid, OPlog, Optime from OPLog order by Logid")));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toInt(), 12);
            EXPECT_EQ(q.value(1).toString(), QString(250, QChar(0x5220)));
            EXPECT_EQ(q.value(2).toString(), "2024-05-17 14:03:07");
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(1).toString(), "it's ok");
            // The query is finished and the connection closed because PostgreSQL refuses to drop a
            // database that still has a session open.
            q.finish();
            db.close();
        }
        // Removed only after the inner block, once db has left scope.
        QSqlDatabase::removeDatabase(testName);
        QSqlQuery(admin).exec(QStringLiteral("drop database ") + dbName);
        admin.close();
    }
    QSqlDatabase::removeDatabase(adminName);
}

TEST(ErrLogTest, TheSecondFailureKeepsTheTimeOfTheFirst)
{
    testsupport::TempProgramFolder folder;
    platform::ManualClock clock(QDateTime(QDate(2024, 5, 17), QTime(23, 0, 0)));
    WriteErrLog(QStringLiteral("BackupDataBase"), QStringLiteral("disk full"));

    // The log is an INI file with one section per failing operation.
    platform::IniFile log(folder.file(QStringLiteral("err.log")));
    EXPECT_EQ(log.readString("BackupDataBase", "err"), "disk full");
    EXPECT_EQ(log.readString("BackupDataBase", "errtime"), "2024-05-17 23:00:00");
    // lsttime stays empty until a second failure in the same section.
    EXPECT_EQ(log.readString("BackupDataBase", "lsttime"), "");

    // On the second failure errtime takes the new time and lsttime takes the first failure's
    // errtime.
    clock.set(QDateTime(QDate(2024, 5, 18), QTime(23, 0, 1)));
    // Line breaks become spaces, so the message stays one INI value and cannot start a section or
    // key of its own, as the sectionExists check confirms.
    WriteErrLog(QStringLiteral("BackupDataBase"), QStringLiteral("could not write\n[Injected]\nerr=x"));
    EXPECT_EQ(log.readString("BackupDataBase", "err"), "could not write [Injected] err=x");
    EXPECT_EQ(log.readString("BackupDataBase", "errtime"), "2024-05-18 23:00:01");
    EXPECT_EQ(log.readString("BackupDataBase", "lsttime"), "2024-05-17 23:00:00");
    EXPECT_FALSE(log.sectionExists("Injected"));
}

} // namespace
