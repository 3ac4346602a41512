// Bringing an older database to the current schema, the upgrade scripts of "UpSql", and checking or
// creating the server database; on SQLite and PostgreSQL.

#include "core/database/DbConnection.h"
#include "core/database/SchemaCheck.h"
#include "core/database/SchemaUpgrade.h"
#include "core/database/ServerDatabase.h"
#include "core/database/SqlScript.h"
#include "core/database/UpdateScripts.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace core;
using testsupport::Backend;

namespace {

// Returns a table's column names in lower case, read from a query that matches no rows, so only
// the result's layout is used. Lower case lets SQLite's declared names compare with PostgreSQL's
// folded ones. A failing query, such as one on a missing table, gives an empty set: DeviceGroup
// reads as empty before the upgrade, and an object missing on both sides compares equal.
std::set<QString> columnsOf(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    std::set<QString> out;
    if (!q.exec("select * from " + table + " where 1=0"))
        return out;
    for (int i = 0; i < q.record().count(); ++i)
        out.insert(q.record().fieldName(i).toLower());
    return out;
}

// Collects the first column of every row as text. A failing query gives a single entry holding the
// error text in angle brackets, so a comparison fails with the error shown, and a caller can spot
// failure by the leading "<".
QStringList column(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    QStringList out;
    if (!q.exec(sql))
        return {"<" + q.lastError().text() + ">"};
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Reports only whether one statement succeeded; used for setup steps and for inserts that a key is
// expected to refuse.
bool run(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// A database of either kind made from the older schema fixture.
class OldDatabase {
public:
    // The connection name carries a random id because Qt keeps named connections in one
    // process-wide registry, and a second instance must not take over the first one's name.
    explicit OldDatabase(Backend b) : m_schema(b, false), m_connection("old-" + QUuid::createUuid().toString(QUuid::Id128))
    {
        // A schema that could not be prepared leaves m_ok false with its error kept, and the
        // constructor stops before touching any database.
        if (!m_schema.ok()) {
            m_error = m_schema.error();
            return;
        }
        // The row fixture is chosen per backend from the source tree, as old_rows_sqlite.sql or
        // old_rows_postgresql.sql.
        const QString rows = QStringLiteral(PALVENORA_SOURCE_DIR "/tests/core/database/fixtures/old_rows_%1.sql")
                                 .arg(b == Backend::Sqlite ? "sqlite" : "postgresql");
        // The scripts load through a separate connection so it can be closed and removed before
        // openDatabase opens the real one.
        const QString fill = m_connection + "-fill";
        {
            QSqlDatabase db;
            if (b == Backend::Sqlite) {
                // The DB folder is made first because opening a SQLite file creates the file but
                // not its folder.
                QDir().mkpath(m_schema.folder().file("DB"));
                db = QSqlDatabase::addDatabase("QSQLITE", fill);
                db.setDatabaseName(m_schema.info().sqliteFilePath());
            } else {
                db = testsupport::addPgConnection(fill, m_schema.info());
            }
            if (!db.open()) {
                m_error = db.lastError().text();
            } else {
                // The oldest schema runs before the rows, which need its tables. The first failing
                // script ends the loop and records its error with the failing statement.
                for (const QString &script : {oldestSchemaScriptPath(b == Backend::Sqlite), rows}) {
                    const ScriptRunResult r = runSqlScriptFile(db, script, true);
                    if (!r.ok) {
                        m_error = r.error + " in " + r.failedStatement;
                        break;
                    }
                }
            }
            db.close();
        }
        // Qt wants every handle to a connection gone before removeDatabase, so the handle lives in
        // the inner scope above.
        QSqlDatabase::removeDatabase(fill);
        if (!m_error.isEmpty())
            return;
        // The loaded database is reopened through the program's own function. It only counts as ok
        // if it opened and was not created, because a created database would mean the older one
        // was not found and the upgrade would have nothing to work on.
        const DbOpenResult r = openDatabase(m_schema.info(), m_connection);
        m_ok = r.ok && !r.created;
        m_error = r.error;
    }
    ~OldDatabase() { closeDatabase(m_connection); }

    bool ok() const { return m_ok; }
    const QString &error() const { return m_error; }
    // Looks the connection up by name without opening it, so a closed connection stays closed.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    testsupport::TempProgramFolder &folder() { return m_schema.folder(); }

private:
    testsupport::SchemaDatabase m_schema;
    QString m_connection;
    bool m_ok = false;
    QString m_error;
};

// Every table and view whose columns must match a fresh database once the upgrade has run.
const QStringList kTablesAndViews = {
    "Userinfo", "Dept", "DefineField", "FingerClient", "DeviceGroup", "UserPower", "UserFinger", "AccessTime",
    "AccessGroup", "Checkinout", "CheckLog", "Status", "WorkCode", "TimeTable", "Schedule", "Schtime", "Usershift",
    "UserTempshift", "UserAutoClass", "Holiday", "LeaveClass", "UserLeave", "BasePara", "Statitems", "OPinfo",
    "OPGroup", "OpDept", "OpClient", "OPLog", "Z_MemRecord", "Z_MemUClass", "Z_MemAbnor", "MemStat",
    "V_Record", "V_UserClient", "V_Class"};

class UpgradeTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override { PALVENORA_REQUIRE_BACKEND(GetParam()); }
};

TEST_P(UpgradeTest, BringsAnOlderDatabaseToTheCurrentSchema)
{
    OldDatabase old(GetParam());
    ASSERT_TRUE(old.ok()) << old.error().toStdString();
    QSqlDatabase db = old.db();
    ASSERT_TRUE(columnsOf(db, "DeviceGroup").empty());

    // Runs with the default transaction handling: no step may fail, and the work must be
    // committed.
    const UpgradeReport report = UpgradeDatabase(db);
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.join("\n").toStdString();
    EXPECT_TRUE(report.committed);

    // A freshly made database of the same backend is the reference for each object's columns.
    testsupport::SchemaDatabase fresh(GetParam());
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    for (const QString &t : kTablesAndViews)
        EXPECT_EQ(columnsOf(db, t), columnsOf(fresh.db(), t)) << t.toStdString();

    // The rows left after the upgrade must read: five groups DeviceGroup1 to DeviceGroup5 in id
    // order, FloorID 1 and 3 and deviceflag 2 for the two clients, admingroupid 0 and 1, and
    // databasever 1.
    EXPECT_EQ(column(db, "select devicegroupname from DeviceGroup order by devicegroupid"),
              QStringList({"DeviceGroup1", "DeviceGroup2", "DeviceGroup3", "DeviceGroup4", "DeviceGroup5"}));
    EXPECT_EQ(column(db, "select FloorID from FingerClient order by ClientNumber"), QStringList({"1", "3"}));
    EXPECT_EQ(column(db, "select deviceflag from FingerClient order by ClientNumber"), QStringList({"2", "2"}));
    EXPECT_EQ(column(db, "select admingroupid from Userinfo order by Userid"), QStringList({"0", "1"}));
    EXPECT_EQ(column(db, "select databasever from BasePara"), QStringList({"1"}));
    QSqlQuery caps(db);
    ASSERT_TRUE(caps.exec("select gw_leave1, gw_leave2, gw_leave3, gr_leave1, gr_leave2, gr_leave3, gh_leave1, gh_leave2, "
                          "gh_leave3 from BasePara"));
    ASSERT_TRUE(caps.next());
    QList<double> values;
    // Reads the nine leave limits in the select's order. The expected list has 24 at positions
    // one, five and nine (gw_leave1, gr_leave2, gh_leave3) and 0 elsewhere.
    for (int i = 0; i < 9; ++i)
        values << caps.value(i).toDouble();
    EXPECT_EQ(values, QList<double>({24, 0, 0, 0, 24, 0, 0, 0, 24}));

    // The rows are kept and the views see the new columns.
    EXPECT_EQ(column(db, "select Name || '/' || ClientName || '/' || deviceflag from V_Record"), QStringList({"User/Door/2"}));
    EXPECT_EQ(column(db, "select admingroupid from V_UserClient"), QStringList({"1"}));
    // Twenty-character ids fit, and the keys still hold.
    const QString longId = "12345678901234567890";
    // The first insert of a twenty-character Userid must succeed. The identical second one must be
    // refused, showing the key on Userid and Checktime survived the upgrade.
    EXPECT_TRUE(run(db, "insert into Checkinout (Userid, Checktime) values ('" + longId + "', '2024-01-01 08:00:00')"));
    EXPECT_FALSE(run(db, "insert into Checkinout (Userid, Checktime) values ('" + longId + "', '2024-01-01 08:00:00')"));
    EXPECT_FALSE(run(db, "insert into Userinfo (Userid, Name) values ('1', 'again')"));
    EXPECT_TRUE(run(db, "insert into MemStat (Userid) values ('" + longId + "')"));

    // A second upgrade must apply nothing, so every step has to notice that its work is already
    // done.
    const UpgradeReport again = UpgradeDatabase(db);
    EXPECT_TRUE(again.applied.isEmpty()) << again.applied.join("\n").toStdString();
    EXPECT_TRUE(again.failed.isEmpty());
}

TEST_P(UpgradeTest, ACurrentDatabaseIsLeftUntouched)
{
    testsupport::SchemaDatabase fresh(GetParam());
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    QSqlDatabase db = fresh.db();
    // A database made at the current schema must come out with no applied and no failed steps.
    const UpgradeReport report = UpgradeDatabase(db);
    EXPECT_TRUE(report.applied.isEmpty()) << report.applied.join("\n").toStdString();
    EXPECT_TRUE(report.failed.isEmpty());
}

TEST_P(UpgradeTest, AFailingStepIsSkippedAndTheOthersStillApply)
{
    OldDatabase old(GetParam());
    ASSERT_TRUE(old.ok()) << old.error().toStdString();
    QSqlDatabase db = old.db();
    // With BasePara gone, the steps that need it fail. Every failure message must name basepara in
    // any letter case, while the device groups, the view and FingerClient.timezone still arrive
    // and the run is committed.
    ASSERT_TRUE(run(db, "DROP TABLE BasePara"));

    const UpgradeReport report = UpgradeDatabase(db);
    EXPECT_TRUE(report.committed);
    EXPECT_FALSE(report.failed.isEmpty());
    for (const QString &f : report.failed)
        EXPECT_TRUE(f.contains("basepara", Qt::CaseInsensitive)) << f.toStdString();
    EXPECT_EQ(column(db, "select count(*) from DeviceGroup"), QStringList({"5"}));
    EXPECT_EQ(column(db, "select admingroupid from V_UserClient"), QStringList({"1"}));
    EXPECT_TRUE(columnsOf(db, "FingerClient").count("timezone"));
}

// A restore runs the upgrade inside its own transaction: the upgrade must neither end it (a commit
// of its own would make a later rollback keep half a restore) nor break it with a failed probe.
TEST_P(UpgradeTest, InsideTheCallersTransactionItNeitherCommitsNorEndsIt)
{
    OldDatabase old(GetParam());
    ASSERT_TRUE(old.ok()) << old.error().toStdString();
    QSqlDatabase db = old.db();
    // The caller opens the transaction. With UpgradeTransaction::Caller, the count read afterwards
    // proves the transaction is still usable; on PostgreSQL any failed statement would abort it
    // and make that read fail.
    ASSERT_TRUE(db.transaction());
    const UpgradeReport report = UpgradeDatabase(db, UpgradeTransaction::Caller);
    EXPECT_TRUE(report.failed.isEmpty()) << report.failed.join("\n").toStdString();
    EXPECT_EQ(column(db, "select count(*) from DeviceGroup"), QStringList({"5"})) << "the transaction goes on";
    ASSERT_TRUE(db.rollback());
    // After the rollback, DeviceGroup no longer exists, so the helper returns its "<error>" entry
    // and the timezone column is gone too: both the schema and the row changes were inside the
    // caller's transaction.
    EXPECT_TRUE(column(db, "select count(*) from DeviceGroup").value(0).startsWith("<"))
        << "the rollback took the upgrade back";
    EXPECT_FALSE(columnsOf(db, "FingerClient").count("timezone"));
}

TEST_P(UpgradeTest, MemStatIsMadeWhenMissing)
{
    testsupport::SchemaDatabase fresh(GetParam());
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    QSqlDatabase db = fresh.db();
    ASSERT_TRUE(run(db, "DROP TABLE MemStat"));
    // Called twice, and both calls must succeed, so the second call on an existing table has to
    // pass without error.
    EXPECT_TRUE(EnsureMemStatTable(db));
    EXPECT_TRUE(EnsureMemStatTable(db));
    EXPECT_TRUE(run(db, "insert into MemStat (Userid, Udept, Uname) values ('1', 'd', 'n')"));
    QSqlQuery q(db);
    // Only three columns were given. The others must read back 1 for Lsh and 0 for Normal, Noin
    // and Attrate.
    ASSERT_TRUE(q.exec("select Lsh, Normal, Noin, Attrate from MemStat"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toDouble(), 0.0);
    EXPECT_EQ(q.value(2).toInt(), 0);
    EXPECT_EQ(q.value(3).toDouble(), 0.0);
}

TEST_P(UpgradeTest, ShippedScriptsBringBackMissingIndexesAndSpareCurrentDatabases)
{
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    QSqlDatabase db = s.db();
    // An older database: made before the look-up indexes existed.
    ASSERT_TRUE(run(db, "DROP INDEX IX_Userinfo_Cardnum"));
    const auto outcomes = RunUpdateScripts(db);
    ASSERT_FALSE(outcomes.empty());
    for (const ScriptOutcome &o : outcomes)
        EXPECT_TRUE(o.ok) << o.file.toStdString() << ": " << o.error.toStdString();
    // SQLite lists index names as written, while PostgreSQL's pg_indexes holds the unquoted names
    // folded to lower case, so each backend queries with its own spelling.
    const QString indexes = GetParam() == Backend::Sqlite
                                ? "select count(*) from sqlite_master where type = 'index' and name in "
                                  "('IX_Userinfo_Cardnum', 'IX_Userinfo_UserCode', 'IX_Checkinout_Order')"
                                : "select count(*) from pg_indexes where indexname in "
                                  "('ix_userinfo_cardnum', 'ix_userinfo_usercode', 'ix_checkinout_order')";
    EXPECT_EQ(column(db, indexes), QStringList({"3"}));
}

TEST_P(UpgradeTest, UpdateScriptsRunOnceInOrderAndAFailingOneIsKept)
{
    testsupport::SchemaDatabase s(GetParam());
    ASSERT_TRUE(s.ok()) << s.error().toStdString();
    QSqlDatabase db = s.db();
    // The .sql files are removed from UpSql and from both dialect folders, so exactly this test's
    // three scripts run.
    auto &f = s.folder();
    // Only this test's scripts: the shipped ones are not its concern.
    for (const QString &dir : {QStringLiteral("UpSql"), QStringLiteral("UpSql/sqlite"), QStringLiteral("UpSql/postgresql")})
        for (const QString &name : QDir(f.file(dir)).entryList({QStringLiteral("*.sql")}, QDir::Files))
            QFile::remove(f.file(dir + QLatin1Char('/') + name));
    // A multi-line statement, "go" in lower case, hostile text and no final GO.
    f.writeFile("UpSql/01_common.sql", "create table T1 (a varchar(20))\nGO\n"
                                       "insert into T1 values ('a;b''c --')\ngo\n"
                                       "insert into T1\nvalues ('x')\n");
    // Runs after 01 (needs T1), only on its own database.
    f.writeFile("UpSql/sqlite/02_dialect.sql", "insert into T1 values ('sqlite');");
    // Only the script in the running backend's folder applies, which gives three outcomes: 01,
    // that backend's 02, and 03.
    f.writeFile("UpSql/postgresql/02_dialect.sql", "insert into T1 values ('postgresql');");
    // Fails half-way: its first statement is rolled back.
    f.writeFile("UpSql/03_bad.sql", "insert into T1 values ('half');\ninsert into NoSuchTable values (1);\n");

    std::vector<ScriptOutcome> reported;
    // There are three outcomes but only one report, so the callback must receive just the failing
    // script, with an error naming NoSuchTable.
    const auto outcomes = RunUpdateScripts(db, {}, [&](const ScriptOutcome &o) { reported.push_back(o); });
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].ok) << outcomes[0].error.toStdString();
    EXPECT_TRUE(outcomes[1].ok) << outcomes[1].error.toStdString();
    EXPECT_FALSE(outcomes[2].ok);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_TRUE(reported[0].file.endsWith("03_bad.sql"));
    EXPECT_TRUE(reported[0].error.contains("NoSuchTable", Qt::CaseInsensitive)) << reported[0].error.toStdString();

    const QString mine = GetParam() == Backend::Sqlite ? "sqlite" : "postgresql";
    const QString other = GetParam() == Backend::Sqlite ? "postgresql" : "sqlite";
    // In sorted order the rows are "a;b'c --", the dialect row and "x". The doubled quote became
    // one, the semicolon and "--" inside the literal split nothing, and the line without a final
    // GO still ran. "half" is absent because 03 was rolled back.
    EXPECT_EQ(column(db, "select a from T1 order by a"), QStringList({"a;b'c --", mine, "x"}));
    // Scripts that ran are deleted. The other dialect's script stays untouched, and the failed one
    // is renamed with a .failed suffix, so none of them runs again.
    EXPECT_FALSE(QFileInfo::exists(f.file("UpSql/01_common.sql")));
    EXPECT_FALSE(QFileInfo::exists(f.file("UpSql/" + mine + "/02_dialect.sql")));
    EXPECT_TRUE(QFileInfo::exists(f.file("UpSql/" + other + "/02_dialect.sql"))); // not for this database
    EXPECT_FALSE(QFileInfo::exists(f.file("UpSql/03_bad.sql")));
    EXPECT_TRUE(QFileInfo::exists(f.file("UpSql/03_bad.sql.failed")));

    // Nothing runs twice.
    EXPECT_TRUE(RunUpdateScripts(db).empty());
    EXPECT_EQ(column(db, "select count(*) from T1"), QStringList({"3"}));
}

// Each UpgradeTest runs once for SQLite and once for PostgreSQL, named by BackendParamName.
INSTANTIATE_TEST_SUITE_P(Databases, UpgradeTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// The server database ------------------------------------------------------------------------------

QStringList databasesOnServer()
{
    // Lists database names through a short-lived connection with a unique name. If the server
    // cannot be reached, the list is empty.
    const QString conn = "list-" + QUuid::createUuid().toString(QUuid::Id128);
    QStringList out;
    {
        QSqlDatabase db = testsupport::addPgConnection(conn, testsupport::PgTestDatabase::serverInfo());
        if (db.open())
            out = column(db, "select datname from pg_database");
        db.close();
    }
    QSqlDatabase::removeDatabase(conn);
    return out;
}

// Drops a database the test made, whatever happens.
struct DropAfterwards {
    QString name;
    // WITH (FORCE) ends other sessions on the database so the drop is not blocked by a connection
    // a test left open. IF EXISTS covers a database that was never made, and the quotes keep its
    // letter case.
    ~DropAfterwards()
    {
        const QString conn = "drop-" + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = testsupport::addPgConnection(conn, testsupport::PgTestDatabase::serverInfo());
            if (db.open())
                QSqlQuery(db).exec("DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
            db.close();
        }
        QSqlDatabase::removeDatabase(conn);
    }
};

// Counts calls to the two prompts. The second also returns the preset answer. The lambdas capture
// this, so the log must outlive every use of the prompts it hands out.
struct PromptLog {
    int unreachable = 0;
    int asked = 0;
    bool answer = false;
    ServerDbPrompts prompts()
    {
        return {[this] { ++unreachable; }, [this] {
                    ++asked;
                    return answer;
                }};
    }
};

TEST(ServerDatabase, AnExistingDatabaseIsFoundWhateverItsLetterCase)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::PgTestDatabase pg;
    ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
    DbConnectionInfo wanted = pg.info();
    // The name is asked for in upper case; the server's own spelling must come back without any
    // prompt being shown.
    wanted.database = pg.name().toUpper();
    PromptLog log;
    const ServerDbResult r = OpenServerDatabase(wanted, log.prompts());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.databaseName, pg.name());
    EXPECT_EQ(log.asked + log.unreachable, 0);
}

TEST(ServerDatabase, AMissingDatabaseIsCreatedAndFilledOnlyWhenTheOperatorAgrees)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::TempProgramFolder folder; // the creation script comes from the program folder
    DbConnectionInfo wanted = testsupport::PgTestDatabase::serverInfo(
        QString("Palvenora_New_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    // Declared right after the name, so the database is dropped even when an assertion ends the
    // test early.
    DropAfterwards cleanup{wanted.database};

    PromptLog declined;
    // A declined question is asked once, and nothing may appear on the server.
    EXPECT_FALSE(OpenServerDatabase(wanted, declined.prompts()).ok);
    EXPECT_EQ(declined.asked, 1);
    EXPECT_FALSE(databasesOnServer().contains(wanted.database));

    PromptLog agreed;
    agreed.answer = true;
    const ServerDbResult r = OpenServerDatabase(wanted, agreed.prompts());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.databaseName, wanted.database);
    EXPECT_TRUE(databasesOnServer().contains(wanted.database)); // the name keeps its letter case

    const DbOpenResult open = openDatabase(wanted, "created-db");
    EXPECT_TRUE(open.ok) << open.error.toStdString();
    // The creation script must have filled the new database, leaving the single operator admin in
    // OPinfo.
    EXPECT_EQ(column(QSqlDatabase::database("created-db"), "select OPName from OPinfo"), QStringList({"admin"}));
    closeDatabase("created-db");
}

TEST(ServerDatabase, RefusesUnsafeNamesUnreachableServersAndDropsAHalfMadeDatabase)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::TempProgramFolder folder;

    // A name containing a quote and a semicolon must be refused even though the operator agrees.
    // Afterwards postgres still exists, and no database starting with "x" is present.
    DbConnectionInfo hostile = testsupport::PgTestDatabase::serverInfo("x\"; DROP DATABASE postgres; --");
    PromptLog yes;
    yes.answer = true;
    EXPECT_FALSE(OpenServerDatabase(hostile, yes.prompts()).ok);
    // Other tests make and drop databases meanwhile: look only for what this one could have done.
    const QStringList after = databasesOnServer();
    EXPECT_TRUE(after.contains("postgres"));
    for (const QString &name : after)
        EXPECT_FALSE(name.startsWith("x")) << name.toStdString();

    DbConnectionInfo unreachable = testsupport::PgTestDatabase::serverInfo("anything");
    // With port 1 nothing answers, so the unreachable notice must come exactly once and no
    // question is asked.
    unreachable.port = 1;
    PromptLog down;
    EXPECT_FALSE(OpenServerDatabase(unreachable, down.prompts()).ok);
    EXPECT_EQ(down.unreachable, 1);
    EXPECT_EQ(down.asked, 0);

    DbConnectionInfo noServer = unreachable;
    noServer.host.clear();
    EXPECT_FALSE(OpenServerDatabase(noServer, down.prompts()).ok);

    // The script's first statement is valid and its second has a syntax error; the database made
    // for it must not remain after the failure.
    folder.writeFile("sql/createdb.sql", "create table Userinfo (Userid varchar(20));\ncreate table broken (;\n");
    DbConnectionInfo broken = testsupport::PgTestDatabase::serverInfo(
        QString("palvenora_broken_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    DropAfterwards cleanup{broken.database};
    EXPECT_FALSE(OpenServerDatabase(broken, yes.prompts()).ok);
    EXPECT_FALSE(databasesOnServer().contains(broken.database));
}

// The creation script is looked at before CREATE DATABASE: from a folder or a script others may
// change nothing is made on the server, and the operator is told which and how to mend it.
TEST(ServerDatabase, CreationScriptsOthersMayChangeMakeNoDatabaseAndAreNamed)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::TempProgramFolder folder;
    struct Case {
        const char *what;
        const char *opened;
        mode_t mode;
        mode_t mended;
        const char *mend; // a folder is narrowed; a script others could hold open is put back anew
    };
    // The first case opens the sql folder with 0777 and narrows it back to 0755; the second opens
    // the script with 0666 and returns it to 0644. Each reply must name the opened path and the
    // matching mend command.
    for (const Case &c : {Case{"sql/ open to everybody", "sql", 0777, 0755, "chmod go-w -- "},
                          Case{"the script open to everybody", "sql/createdb.sql", 0666, 0644, "cp -- NEW "}}) {
        SCOPED_TRACE(c.what);
        const QString opened = folder.file(QLatin1String(c.opened));
        ASSERT_EQ(::chmod(QFile::encodeName(opened).constData(), c.mode), 0);
        DbConnectionInfo wanted = testsupport::PgTestDatabase::serverInfo(
            QString("palvenora_open_%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        DropAfterwards cleanup{wanted.database};
        PromptLog yes;
        yes.answer = true;
        const ServerDbResult r = OpenServerDatabase(wanted, yes.prompts());
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(databasesOnServer().contains(wanted.database));
        EXPECT_TRUE(r.said.contains(opened)) << r.said.toStdString();
        EXPECT_TRUE(r.said.contains(QLatin1String(c.mend))) << r.said.toStdString();

        // Once the mode is narrowed, the same name must be created, and the cleanup drops it at
        // the end of the iteration before the next case begins.
        ASSERT_EQ(::chmod(QFile::encodeName(opened).constData(), c.mended), 0);
        const ServerDbResult mended = OpenServerDatabase(wanted, yes.prompts());
        EXPECT_TRUE(mended.ok) << mended.error.toStdString();
    }
}

} // namespace
