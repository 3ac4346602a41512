// The base schema on both databases, and opening a database: a fresh program folder, one that is
// not ours, the connection settings, per-thread connections.

#include "core/database/DataModule.h"
#include "core/database/DbConnection.h"
#include "core/database/SchemaText.h"
#include "core/database/ValueCodes.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace core;
using testsupport::Backend;

namespace {

// Every table and view of the base schema.
const QStringList kTables = {
    "Userinfo", "Dept", "DefineField", "FingerClient", "DeviceGroup", "UserPower", "UserFinger", "AccessTime",
    "AccessGroup", "Checkinout", "CheckLog", "Status", "WorkCode", "TimeTable", "Schedule", "Schtime", "Usershift",
    "UserTempshift", "UserAutoClass", "Holiday", "LeaveClass", "UserLeave", "BasePara", "Statitems", "OPinfo",
    "OPGroup", "OpDept", "OpClient", "OPLog", "Z_MemRecord", "Z_MemUClass", "Z_MemAbnor", "MemStat"};
const QStringList kViews = {"V_Record", "V_UserClient", "V_Class"};

// Reads the field list of a query that matches no row, so only the column names come back,
// lower-cased so SQLite and PostgreSQL spellings compare equal; a failing query, such as one on a
// missing table, gives an empty set, which the tests read as the table not being there.
std::set<QString> columnsOf(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    std::set<QString> out;
    if (!q.exec("select * from " + table + " where 1=0"))
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out.insert(r.fieldName(i).toLower());
    return out;
}

// Gives the first column of the first row as text; when the query fails or yields no row it
// returns the driver's error text in angle brackets, so a failed expectation prints the cause.
QString scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return "<" + q.lastError().text() + ">";
    return q.value(0).toString();
}

// Each test runs once per backend from the instantiation below; SetUp checks the backend through
// PALVENORA_REQUIRE_BACKEND, then builds a SchemaDatabase for it and keeps its connection in db.
class SchemaTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        db = s->db();
    }
    // Reports only success or failure, which the insert tests use to tell a stored row from a
    // refused one.
    bool run(const QString &sql)
    {
        QSqlQuery q(db);
        return q.exec(sql);
    }
    std::unique_ptr<testsupport::SchemaDatabase> s;
    QSqlDatabase db;
};

TEST_P(SchemaTest, HoldsEveryTableViewAndStartingRow)
{
    // A table or view with no columns here means it is missing from the schema.
    for (const QString &t : kTables + kViews)
        EXPECT_FALSE(columnsOf(db, t).empty()) << t.toStdString();
    // Columns other subsystems rely on, including those the attendance side adds.
    const std::pair<const char *, const char *> columns[] = {
        {"CheckLog", "worktype"},   {"CheckLog", "attflag"},     {"CheckLog", "dtime"},
        {"FingerClient", "deviceflag"}, {"FingerClient", "timezone"}, {"Userinfo", "admingroupid"},
        {"BasePara", "databasever"}, {"BasePara", "gh_leave3"},   {"V_Record", "deviceflag"},
        {"V_UserClient", "admingroupid"}, {"V_Class", "isovertime"}, {"V_Class", "beginday"}};
    // Structured bindings give the two C strings, and count() on the set is 0 or 1.
    for (const auto &[table, column] : columns)
        EXPECT_TRUE(columnsOf(db, table).count(column)) << table << "." << column;

    // The starting rows hold five device groups whose names begin with DeviceGroup.
    EXPECT_EQ(scalar(db, "select count(*) from DeviceGroup where devicegroupname like 'DeviceGroup%'"), "5");
    EXPECT_EQ(scalar(db, "select DeptName from Dept where Deptid=1"), "总公司");
    EXPECT_EQ(scalar(db, "select OPGroupName from OPGroup g join OPinfo o on o.OPGroupID=g.OPGroupID where o.OPName='admin'"),
              "admin");
    EXPECT_EQ(scalar(db, "select OPPwd from OPinfo where OPName='admin'"), "");
}

TEST_P(SchemaTest, UniqueKeysRefuseDuplicates)
{
    struct Case { const char *key; QString insert; };
    const Case cases[] = {
        {"IX_Checkinout", "insert into Checkinout (Userid, Checktime) values ('1', '2024-03-01 08:00:00')"},
        {"PK_Userid", "insert into Userinfo (Userid, Name) values ('1', 'a')"},
        {"PK_UserFinger", "insert into UserFinger (Userid, Fingerid) values ('1', 0)"},
        {"IX_UserPower", "insert into UserPower (Userid, ClientNumber) values ('1', 1)"},
        {"PK_UserShift", "insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('1', 1, '2024-01-01', '2024-12-31')"},
        {"PK_UserTempShift", "insert into UserTempshift (Userid, Timeid, Workdate) values ('1', -1, '2024-01-01')"},
        {"IX_UserAutoClass", "insert into UserAutoClass (Userid, Timeid) values ('1', 1)"},
        {"IX_UserLeave", "insert into UserLeave (Userid, BeginTime) values ('1', '2024-01-01 08:00:00')"},
        {"IX_OpDept", "insert into OpDept (OPid, Deptid) values (1, 1)"},
        {"IX_OpClient", "insert into OpClient (OPid, ClientNumber) values (1, 1)"},
        {"FingerClient number", "insert into FingerClient (ClientNumber, Clientid) values (1, '1')"},
        {"IX_Z_MemRecord", "insert into Z_MemRecord (uid, Checktime) values ('1', '2024-01-01 08:00:00')"},
        {"IX_Z_MemUClass", "insert into Z_MemUClass (uid, Udate, TimeName) values ('1', '2024-01-01', 'A')"},
        {"IX_Z_MemAbnor", "insert into Z_MemAbnor (uid, Begintime) values ('1', '2024-01-01 08:00:00')"},
    };
    // Every insert must succeed once and fail the second time; the key names serve only as labels
    // in failure messages.
    for (const Case &c : cases) {
        EXPECT_TRUE(run(c.insert)) << c.key;
        EXPECT_FALSE(run(c.insert)) << c.key << ": a duplicate was stored";
    }
    // The punch of another second, or of another person, is a new punch.
    EXPECT_TRUE(run("insert into Checkinout (Userid, Checktime) values ('1', '2024-03-01 08:00:01')"));
    EXPECT_TRUE(run("insert into Checkinout (Userid, Checktime) values ('2', '2024-03-01 08:00:00')"));
    // Three rows: the first case's punch and the two just added, since each duplicate was refused.
    EXPECT_EQ(scalar(db, "select count(*) from Checkinout"), "3");
}

TEST_P(SchemaTest, ViewsJoinTheirTables)
{
    // Deptid is generated by the database, so it is read back by name instead of assumed.
    ASSERT_TRUE(run("insert into Dept (DeptName, SupDeptid) values ('Works', 1)"));
    const QString dept = scalar(db, "select Deptid from Dept where DeptName='Works'");
    ASSERT_TRUE(run("insert into Userinfo (Userid, Name, Deptid, UserCode, MgFlag, admingroupid) values ('7', 'Li', " + dept
                    + ", 'C7', 3, 1)"));
    ASSERT_TRUE(run("insert into FingerClient (ClientNumber, Clientid, ClientName, deviceflag) values (3, '103', 'Gate', 1)"));
    ASSERT_TRUE(run("insert into Status (Statusid, StatusChar, StatusText) values (0, 'I', 'In')"));
    ASSERT_TRUE(run("insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values ('7', '2024-03-01 08:00:00', 0, 3)"));
    // Userid 99 and Sensorid 4 match no Userinfo or FingerClient row, so this punch shows how
    // V_Record treats a row without a match.
    ASSERT_TRUE(run("insert into Checkinout (Userid, Checktime, Checktype, Sensorid) values ('99', '2024-03-01 09:00:00', 5, 4)"));
    QSqlQuery q(db);
    // Ordering by CheckTime puts user 7's 08:00 punch first and the unknown 09:00 punch second.
    ASSERT_TRUE(q.exec("select Name, DeptName, usercode, ClientName, Clientid, deviceflag, StatusText from V_Record "
                       "order by CheckTime"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "Li");
    EXPECT_EQ(q.value(1).toString(), "Works");
    EXPECT_EQ(q.value(2).toString(), "C7");
    EXPECT_EQ(q.value(3).toString(), "Gate");
    EXPECT_EQ(q.value(4).toString(), "103");
    EXPECT_EQ(q.value(5).toInt(), 1);
    EXPECT_EQ(q.value(6).toString(), "In");
    ASSERT_TRUE(q.next()); // a punch of an unknown person on an unknown terminal stays in the view
    EXPECT_TRUE(q.value(0).isNull());
    // Both the person's name and the terminal's deviceflag come back NULL for the unmatched punch.
    EXPECT_TRUE(q.value(5).isNull());

    // Links user 7 to terminal 3, which V_UserClient needs before it shows the user.
    ASSERT_TRUE(run("insert into UserPower (Userid, ClientNumber) values ('7', 3)"));
    EXPECT_EQ(scalar(db, "select admingroupid from V_UserClient where Userid='7'"), "1");

    ASSERT_TRUE(run("insert into TimeTable (Timename, Intime, Outtime) values ('Morning', '08:00', '12:00')"));
    ASSERT_TRUE(run("insert into Schedule (Schname, Cycles, Units) values ('Week', 1, 1)"));
    // Schedule and TimeTable each hold one row here, so the cross join inserts exactly one Schtime
    // row linking them.
    ASSERT_TRUE(run("insert into Schtime (Schid, BeginDay, Timeid) select s.Schid, 1, t.Timeid from Schedule s, TimeTable t"));
    QSqlQuery c(db);
    // Longtime and Mustin were not given in the TimeTable insert, so the values read here are the
    // column defaults.
    ASSERT_TRUE(c.exec("select Schname, Units, BeginDay, Timename, Intime, Longtime, Mustin from V_Class"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "Week");
    EXPECT_EQ(c.value(2).toInt(), 1);
    EXPECT_EQ(c.value(4).toString(), "08:00");
    EXPECT_EQ(c.value(5).toInt(), 480); // a new period's defaults
    EXPECT_EQ(c.value(6).toInt(), 1);
}

TEST_P(SchemaTest, DefaultsFollowTheValueCodes)
{
    ASSERT_TRUE(run("insert into FingerClient (ClientNumber, Clientid) values (1, '1')"));
    // The stored defaults are compared with the ValueCodes constants, so a change to either side
    // has to be matched in the other.
    EXPECT_EQ(scalar(db, "select deviceflag from FingerClient").toInt(), ValueCodes::DeviceBoth);
    EXPECT_EQ(scalar(db, "select FloorID from FingerClient").toInt(), ValueCodes::NoDeviceGroup);
    EXPECT_EQ(scalar(db, "select MachineType from FingerClient").toInt(), ValueCodes::MachineType);
    // LinkMode and DeviceType go through the conversion functions, so the check holds whatever
    // numbers those enums are stored as.
    EXPECT_EQ(core::LinkModeFromStored(scalar(db, "select LinkMode from FingerClient").toInt()), core::LinkMode::Tcp);
    EXPECT_EQ(core::DeviceTypeFromStored(scalar(db, "select DeviceType from FingerClient").toInt()),
              core::DeviceType::Fingerprint);
    EXPECT_EQ(ValueCodes::commPortOf(scalar(db, "select CommPort from FingerClient")), "33302"); // empty reads as the face port
    EXPECT_EQ(ValueCodes::baudrateOf(scalar(db, "select Baudrate from FingerClient")), "5");
    // A stored port that is not empty passes through commPortOf unchanged.
    EXPECT_EQ(ValueCodes::commPortOf("5010"), "5010");
    ASSERT_TRUE(run("insert into Userinfo (Userid, Name) values ('1', 'a')"));
    EXPECT_EQ(scalar(db, "select admingroupid from Userinfo"), "0");
    EXPECT_EQ(scalar(db, "select Groupid from Userinfo").toInt(), ValueCodes::GroupAlwaysOpen);
    ASSERT_TRUE(run("insert into TimeTable (Timename) values ('a')"));
    // The five TimeTable defaults are joined with the || operator, which both SQLite and
    // PostgreSQL accept, so one comparison covers them all.
    EXPECT_EQ(scalar(db, "select Latetime || ',' || Leavetime || ',' || Longtime || ',' || Mustin || ',' || IsOvertime from TimeTable"),
              "5,5,480,1,0");
    ASSERT_TRUE(run("insert into BasePara (Company) values ('c')"));
    // Same check for BasePara, in column order: 480, 60, 10, 720, 96, and databasever 1.
    EXPECT_EQ(scalar(db, "select Workdaylong || ',' || Latetime || ',' || MinWorkLong || ',' || MaxWorkLong || ',' || RestDays "
                         "|| ',' || databasever from BasePara"),
              "480,60,10,720,96,1");
    // DTime is left out of the insert, so any value it has comes from the schema.
    ASSERT_TRUE(run("insert into CheckLog (Userid, Checktime, OPFlag) values ('1', '2024-01-01 08:00:00', 1)"));
    EXPECT_TRUE(DbDateTime::parse(scalar(db, "select DTime from CheckLog"))) << "the edit time is filled in on insert";
}

// Runs every SchemaTest on SQLite and PostgreSQL; BackendParamName supplies the name of each
// instance.
INSTANTIATE_TEST_SUITE_P(Databases, SchemaTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

TEST(SchemaScripts, BothDatabasesHaveTheSameTablesAndColumns)
{
    PALVENORA_REQUIRE_POSTGRES();
    // Both backends must be reachable, since each name's column set on one is compared with the
    // other's.
    testsupport::SchemaDatabase lite(Backend::Sqlite), pg(Backend::Postgres);
    ASSERT_TRUE(lite.ok()) << lite.error().toStdString();
    ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
    for (const QString &t : kTables + kViews)
        EXPECT_EQ(columnsOf(lite.db(), t), columnsOf(pg.db(), t)) << t.toStdString();
}

TEST(SchemaScripts, ViewsTheProgramMakesMatchTheScripts)
{
    testsupport::SchemaDatabase s(Backend::Sqlite);
    ASSERT_TRUE(s.ok());
    QSqlDatabase db = s.db();
    // Column sets of the views as the creation script made them are taken before the views are
    // dropped.
    const auto scriptRecord = columnsOf(db, "V_Record"), scriptUserClient = columnsOf(db, "V_UserClient");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("DROP VIEW V_Record"));
    ASSERT_TRUE(q.exec("DROP VIEW V_UserClient"));
    // The views are remade from the SchemaText strings the program itself uses; equal column sets
    // keep the script and the program's own text in step.
    ASSERT_TRUE(q.exec(SchemaText::vRecord()));
    ASSERT_TRUE(q.exec(SchemaText::vUserClient()));
    EXPECT_EQ(columnsOf(db, "V_Record"), scriptRecord);
    EXPECT_EQ(columnsOf(db, "V_UserClient"), scriptUserClient);
    const auto memStat = columnsOf(db, "MemStat");
    ASSERT_TRUE(q.exec("DROP TABLE MemStat"));
    // MemStat gets the same check, built from the SQLite dialect's text.
    ASSERT_TRUE(q.exec(SchemaText::createMemStat(Dialect(Dialect::Kind::Sqlite))));
    EXPECT_EQ(columnsOf(db, "MemStat"), memStat);
}

// Opening databases --------------------------------------------------------------------------------

TEST(OpenDatabase, AFreshProgramFolderGetsACompleteOwnerOnlyDatabase)
{
    testsupport::TempProgramFolder folder;
    const QString file = folder.file("DB/Palvenora.db");
    // The database file must not exist yet, so databaseCreated below can only be true if Connect
    // made it.
    ASSERT_FALSE(QFileInfo::exists(file));
    TDM dm;
    ASSERT_TRUE(dm.Connect(defaultConnectionString())) << dm.lastError().toStdString();
    EXPECT_TRUE(dm.databaseCreated());
    ASSERT_TRUE(QFileInfo::exists(file));
    {
        QSqlDatabase db = dm.ADOConnection1();
        for (const QString &t : kTables + kViews)
            EXPECT_FALSE(columnsOf(db, t).empty()) << t.toStdString();

        EXPECT_EQ(scalar(db, "PRAGMA journal_mode").toLower(), "wal");
        // synchronous and busy_timeout are read back as numbers; 5000 is in milliseconds.
        EXPECT_EQ(scalar(db, "PRAGMA synchronous"), "1"); // NORMAL
        EXPECT_EQ(scalar(db, "PRAGMA busy_timeout"), "5000");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("insert into OPLog (OPid, OPlog) values (1, 'x')")); // makes the -wal file
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QFileInfo fi(file + suffix);
            ASSERT_TRUE(fi.exists()) << suffix;
            // Not one group or other read or write bit may be set on the file or its -wal and -shm
            // companions.
            EXPECT_EQ(fi.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), 0)
                << suffix;
        }
    }

    // The second start opens the same file and creates nothing.
    dm.Disconnect();
    // A second Connect on the same settings must find the file, create nothing, and still see the
    // one OPLog row written above.
    ASSERT_TRUE(dm.Connect(defaultConnectionString()));
    EXPECT_FALSE(dm.databaseCreated());
    EXPECT_EQ(scalar(dm.ADOConnection1(), "select count(*) from OPLog"), "1");
}

TEST(OpenDatabase, ADatabaseThatCannotBeOpenedOrIsNotOursLeavesTheProgramWithoutData)
{
    testsupport::TempProgramFolder folder;
    const QByteArray garbage = QByteArray("this is not a database at all, just some text").repeated(100);
    folder.writeFile("DB/garbage.db", garbage);
    {
        // A valid SQLite file holding a table this program never makes stands for another
        // program's database.
        QSqlDatabase foreign = QSqlDatabase::addDatabase("QSQLITE", "make-foreign");
        foreign.setDatabaseName(folder.file("DB/foreign.db"));
        ASSERT_TRUE(foreign.open());
        QSqlQuery(foreign).exec("create table Something (x int)");
        foreign.close();
    }
    // The connection is removed only after its QSqlDatabase went out of scope, so no handle is
    // still in use.
    QSqlDatabase::removeDatabase("make-foreign");
    // Writing a file inside isdir.db makes isdir.db a folder.
    folder.writeFile("DB/isdir.db/x", "");

    struct Case { const char *name; QString connectionString; };
    const Case cases[] = {
        {"not SQLite", "Driver=QSQLITE;Database=" + folder.file("DB/garbage.db")},
        {"another program's database", "Driver=QSQLITE;Database=" + folder.file("DB/foreign.db")},
        {"a folder", "Driver=QSQLITE;Database=" + folder.file("DB/isdir.db")},
        {"unreadable connection string", "garbage"},
        {"no server", "Driver=QPSQL;Host=127.0.0.1;Port=1;Database=x;User ID=u;Password=secret"},
    };
    TDM dm;
    // One TDM is reused, so each refusal must also leave no connection behind from the previous
    // case.
    for (const Case &c : cases) {
        EXPECT_FALSE(dm.Connect(c.connectionString)) << c.name;
        EXPECT_FALSE(dm.connected()) << c.name;
        EXPECT_FALSE(dm.lastError().isEmpty()) << c.name;
        EXPECT_FALSE(dm.lastError().contains("secret")) << c.name;
        // The shared datasets refuse quietly instead of crashing.
        EXPECT_FALSE(dm.Qryrecord.open()) << c.name;
        EXPECT_FALSE(dm.Qry.open("select 1")) << c.name;
        EXPECT_FALSE(dm.Qryrecord.lastError().isEmpty()) << c.name;
    }
    // Nothing was written into the files that are not ours.
    EXPECT_EQ(QFileInfo(folder.file("DB/garbage.db")).size(), garbage.size());
    EXPECT_FALSE(QFileInfo::exists(folder.file("DB/garbage.db-wal")));
}

// Whatever the settings name is looked at read-only first: a file that is not this program's
// database keeps its bytes and its mode, and gets no -wal or -shm file (one in WAL mode neither: the
// look makes them, the refusal removes them), no schema and no chmod.
TEST(OpenDatabase, AFileThatIsNotOursKeepsItsBytesAndMode)
{
    testsupport::TempProgramFolder folder;
    const QString foreign = folder.file("DB/foreign.db");
    const QString foreignWal = folder.file("DB/foreign-wal.db");
    // Two foreign databases are made, the second switched to WAL mode, which leaves -wal and -shm
    // files while in use.
    for (const QString &file : {foreign, foreignWal}) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-foreign");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        if (file == foreignWal)
            QSqlQuery(db).exec("PRAGMA journal_mode=WAL");
        QSqlQuery(db).exec("create table Notes (x int)");
        QSqlQuery(db).exec("insert into Notes values (1)");
        db.close();
        // The handle is released before removeDatabase so the named connection is no longer held.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("make-foreign");
    }
    folder.writeFile("DB/empty.db", "");
    const QString fifo = folder.file("DB/fifo.db");
    // A named pipe, not a regular file, so only its mode and the absence of companions are checked
    // below.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The mode includes group and other read bits, so a chmod to owner-only by openDatabase would
    // show up as a changed mode.
    const auto openMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
        | QFile::ReadOther;
    for (const QString &file : {foreign, foreignWal, folder.file("DB/empty.db")})
        ASSERT_TRUE(QFile::setPermissions(file, openMode));

    for (const QString &file : {foreign, foreignWal, folder.file("DB/empty.db"), fifo}) {
        SCOPED_TRACE(file.toStdString());
        QByteArray before;
        // Only regular files have bytes to compare; the pipe is skipped here and below.
        if (QFileInfo(file).isFile()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }
        const QFile::Permissions mode = QFileInfo(file).permissions();
        DbConnectionInfo info;
        info.database = file;
        // openDatabase is called directly with a file path and a connection name, bypassing TDM.
        const DbOpenResult r = openDatabase(info, "not-ours");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.created);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_EQ(QFileInfo(file).permissions(), mode);
        EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
        EXPECT_FALSE(QFileInfo::exists(file + "-shm"));
        if (QFileInfo(file).isFile()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        }
    }
}

TEST(OpenDatabase, AMissingCreationScriptLeavesNoHalfMadeDatabase)
{
    testsupport::TempProgramFolder folder;
    // Without the SQLite creation script a new database cannot be built, and the half-made file
    // must not stay.
    QFile::remove(folder.file("sql/createdb_sqlite.sql"));
    TDM dm;
    EXPECT_FALSE(dm.Connect(defaultConnectionString()));
    EXPECT_FALSE(QFileInfo::exists(folder.file("DB/Palvenora.db")));

    // The first statement succeeds and the second is broken, so creation fails after writing
    // something, and the file must still be gone.
    folder.writeFile("sql/createdb_sqlite.sql", "create table Userinfo (Userid varchar(20));\ncreate table broken (;\n");
    EXPECT_FALSE(dm.Connect(defaultConnectionString()));
    EXPECT_FALSE(QFileInfo::exists(folder.file("DB/Palvenora.db")));
}

TEST(OpenDatabase, ReconnectSwitchesEveryDatasetToTheNewDatabase)
{
    testsupport::TempProgramFolder folder;
    TDM dm;
    bool lastSignal = false;
    // Keeps the last value of connectionChanged, so the checks after Connect and Disconnect see
    // the newest signal.
    QObject::connect(&dm, &TDM::connectionChanged, [&](bool c) { lastSignal = c; });
    // A relative path; the check on sqliteFilePath below shows it is resolved inside the program
    // folder.
    ASSERT_TRUE(dm.Connect("Driver=QSQLITE;Database=DB/a.db"));
    EXPECT_TRUE(lastSignal);
    // Qry.open is used for statements that return no rows as well.
    ASSERT_TRUE(dm.Qry.open("insert into Dept (DeptName) values ('only in a')"));
    ASSERT_TRUE(dm.Qry.open("select * from Dept"));

    // Reconnect to b.db must move Qry onto b.db, so the row inserted into a.db is no longer seen.
    ASSERT_TRUE(dm.Reconnect("Driver=QSQLITE;Database=DB/b.db"));
    EXPECT_TRUE(dm.connected());
    EXPECT_EQ(dm.connectionInfo().sqliteFilePath(), folder.file("DB/b.db"));
    ASSERT_TRUE(dm.Qry.open("select * from Dept"));
    int rows = 0;
    while (dm.Qry.query().next())
        ++rows;
    EXPECT_EQ(rows, 1); // only the starting department of the new database

    dm.Disconnect();
    EXPECT_FALSE(lastSignal);
    // After Disconnect the shared datasets refuse to run.
    EXPECT_FALSE(dm.Qry.open("select * from Dept"));
}

TEST(OpenDatabase, TheDatabaseCreatedHookRunsOnceOnANewDatabase)
{
    testsupport::TempProgramFolder folder;
    TDM dm;
    int calls = 0;
    // The hook gets the new database's connection; its write proves it ran on that database.
    dm.setDatabaseCreatedHook([&](QSqlDatabase &db) {
        ++calls;
        QSqlQuery(db).exec("update OPinfo set OPPwd='set-by-hook' where OPName='admin'");
    });
    ASSERT_TRUE(dm.Connect(defaultConnectionString()));
    // Reconnect to the same file finds it already made, so the hook must not run a second time and
    // calls stays 1.
    ASSERT_TRUE(dm.Reconnect(defaultConnectionString()));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scalar(dm.ADOConnection1(), "select OPPwd from OPinfo where OPName='admin'"), "set-by-hook");
}

TEST(OpenDatabase, WorkerThreadsUseAConnectionNamedAfterThemselves)
{
    testsupport::TempProgramFolder folder;
    TDM dm;
    ASSERT_TRUE(dm.Connect(defaultConnectionString()));
    const DbConnectionInfo info = dm.connectionInfo();

    QString name, error;
    bool open = false;
    int stored = 0;
    QThread *worker = QThread::create([&] {
        // ThreadDatabase is built inside the worker thread, so its connection belongs to that
        // thread and ends with this lambda.
        ThreadDatabase tdb(info);
        name = tdb.connectionName();
        open = tdb.isOpen();
        error = tdb.error();
        QSqlDatabase db = tdb.database();
        QSqlQuery q(db);
        if (q.exec("insert into OPLog (OPid, OPlog) values (1, 'from the worker')"))
            stored = q.numRowsAffected();
    });
    // The object name is set before start, and the connection name is expected to be palvenora-
    // followed by it.
    worker->setObjectName("TerminalWorker");
    worker->start();
    // Waits at most 10 seconds for the worker before deleting it.
    ASSERT_TRUE(worker->wait(10000));
    delete worker;
    EXPECT_TRUE(open) << error.toStdString();
    EXPECT_EQ(name, "palvenora-TerminalWorker");
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(QSqlDatabase::contains("palvenora-TerminalWorker")); // closed with the thread's work
    EXPECT_EQ(scalar(dm.ADOConnection1(), "select OPlog from OPLog"), "from the worker");
}

TEST(OpenDatabase, PostgresDatabaseIsOpenedFromTheSettingsAndMustBeOurs)
{
    PALVENORA_REQUIRE_POSTGRES();
    // The false argument gives a database without the schema, which the check below treats as not
    // ours.
    testsupport::SchemaDatabase empty(Backend::Postgres, false), full(Backend::Postgres);
    ASSERT_TRUE(empty.ok()) << empty.error().toStdString();
    ASSERT_TRUE(full.ok()) << full.error().toStdString();
    TDM dm;
    EXPECT_FALSE(dm.Connect(empty.connectionString())); // an empty database is not ours
    // The refusal must say why, in this wording.
    EXPECT_TRUE(dm.lastError().contains("not a database of this program")) << dm.lastError().toStdString();
    ASSERT_TRUE(dm.Connect(full.connectionString())) << dm.lastError().toStdString();
    EXPECT_TRUE(dm.dialect().isPostgres());
    EXPECT_FALSE(dm.databaseCreated());
    // The shared datasets work on PostgreSQL too once connected.
    ASSERT_TRUE(dm.Qryrecord.open());
    dm.Disconnect();
}

} // namespace
