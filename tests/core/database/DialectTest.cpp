// The dialect layer against both databases: every point where SQLite and PostgreSQL differ.

#include "core/database/DbDateTime.h"
#include "core/database/Dialect.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace core;
using testsupport::Backend;

namespace {

// Each test runs against a fresh schema database of the parameter's backend, and d is taken from
// that open connection rather than named directly.
class DialectTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        db = s->db();
        d = Dialect::of(db);
    }

    // With binds, the statement is prepared and each map key is bound as a named placeholder;
    // without binds it runs unprepared, as the existing comment explains.
    void exec(const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q(db);
        if (binds.isEmpty()) { // DDL cannot be prepared in PostgreSQL
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
            return;
        }
        ASSERT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bindValue(it.key(), it.value());
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }
    // This returns the first column of every row as text. A failed query is reported with EXPECT
    // rather than ASSERT, so the test goes on and compares an empty list.
    QStringList column(const QString &sql, const QVariantMap &binds = {})
    {
        QSqlQuery q(db);
        q.prepare(sql);
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bindValue(it.key(), it.value());
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    void addUser(const QString &id, const QString &name = QStringLiteral("n"))
    {
        exec(QStringLiteral("insert into Userinfo (Userid, Name) values (:id, :name)"),
             {{QStringLiteral(":id"), id}, {QStringLiteral(":name"), name}});
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    QSqlDatabase db;
    Dialect d;
};

TEST_P(DialectTest, IsChosenByTheDriver)
{
    EXPECT_EQ(d.isSqlite(), GetParam() == Backend::Sqlite);
    EXPECT_EQ(d.isPostgres(), GetParam() == Backend::Postgres);
}

TEST_P(DialectTest, TextIdsOrderAndMaximiseAsNumbers)
{
    for (const char *id : {"100", "9", "10", "007", "20000000000000000000"})
        addUser(QString::fromLatin1(id));
    // Numeric order puts "007" (7) first and the 20-digit id last; text order would give 007, 10,
    // 100, 2000…, 9.
    EXPECT_EQ(column("select Userid from Userinfo order by " + d.numeric("Userid")),
              QStringList({"007", "9", "10", "100", "20000000000000000000"}));
    // Text order would put "9" last among the short ids; the numeric maximum is the long id.
    const QStringList max = column("select max(" + d.numeric("Userid") + ") from Userinfo");
    ASSERT_EQ(max.size(), 1);
    // 20000000000000000000 is beyond the 64-bit integer maximum of about 9.22e18, so the maximum
    // is compared as a double, 2e19.
    EXPECT_DOUBLE_EQ(max[0].toDouble(), 2e19);

    exec("insert into FingerClient (ClientNumber, Clientid) values (9, '9'), (10, '10')");
    // ClientNumber is also wrapped: as text the maximum of 9 and 10 would be "9", but numerically
    // it is 10.
    EXPECT_EQ(column("select max(" + d.numeric("ClientNumber") + ") from FingerClient").value(0).toDouble(), 10.0);
}

TEST_P(DialectTest, NewIdsAreReadBackWithReturning)
{
    struct Case { QString table, column, insert; };
    const Case cases[] = {
        {"Dept", "Deptid", "insert into Dept (DeptName, SupDeptid) values (:v, 1)"},
        {"OPGroup", "OPGroupID", "insert into OPGroup (OPGroupName) values (:v)"},
        {"OPinfo", "OPid", "insert into OPinfo (OPName, OPGroupID) values (:v, 1)"},
    };
    for (const Case &c : cases) {
        // An empty table's max reads back as an empty string, and toLongLong gives 0 for it, so
        // the first new id would be expected to be 1.
        const QStringList before = column("select max(" + c.column + ") from " + c.table);
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(d.returning(c.insert, c.column))) << q.lastError().text().toStdString();
        q.bindValue(":v", "x");
        // The same prepared statement runs twice with new binds, so the second id must follow the
        // first by exactly one.
        const auto first = execReturningId(q);
        q.bindValue(":v", "y");
        const auto second = execReturningId(q);
        ASSERT_TRUE(first && second) << c.table.toStdString();
        EXPECT_EQ(*first, before.value(0).toLongLong() + 1) << c.table.toStdString();
        EXPECT_EQ(*second, *first + 1) << c.table.toStdString();
        EXPECT_EQ(column("select " + c.column + " from " + c.table + " where " + c.column + "=:id",
                         {{":id", *second}}),
                  QStringList({QString::number(*second)}));
    }
}

TEST_P(DialectTest, InsertIgnoreSkipsDuplicatesAndKeepsTheTransactionUsable)
{
    struct Case { QString table; QStringList columns; QVariantList values; QString count; };
    const Case cases[] = {
        {"OpDept", {"OPid", "Deptid"}, {1, 1}, "select count(*) from OpDept"},
        {"OpClient", {"OPid", "ClientNumber"}, {1, 5}, "select count(*) from OpClient"},
        {"UserPower", {"Userid", "ClientNumber", "PowerFlag"}, {"1", 5, 0}, "select count(*) from UserPower"},
        {"Usershift", {"Userid", "Schid", "BeginDate", "EndDate"}, {"1", 1, "2024-01-01", "2034-12-31"},
         "select count(*) from Usershift"},
        {"Checkinout", {"Userid", "Checktime"}, {"1", "2024-03-01 08:00:00"}, "select count(*) from Checkinout"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        // Values are bound as ":" plus each column name, so the statement insertIgnore builds must
        // use those placeholder names.
        ASSERT_TRUE(q.prepare(d.insertIgnore(c.table, c.columns))) << q.lastError().text().toStdString();
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < c.columns.size(); ++i)
                q.bindValue(":" + c.columns[i], c.values[i]);
            ASSERT_TRUE(q.exec()) << c.table.toStdString() << ": " << q.lastError().text().toStdString();
            // The first round inserts its one row; the second sends the same key again and must
            // affect zero rows rather than fail.
            EXPECT_EQ(q.numRowsAffected(), round == 0 ? 1 : 0) << c.table.toStdString();
        }
        // The duplicate did not poison the transaction (PostgreSQL aborts one after an error).
        EXPECT_EQ(column(c.count), QStringList({"1"})) << c.table.toStdString();
        ASSERT_TRUE(db.commit()) << db.lastError().text().toStdString();
    }
}

TEST_P(DialectTest, NamesCompareWithoutRegardToCase)
{
    struct Case { QString table, column, stored, asked; };
    const Case cases[] = {
        {"OPinfo", "OPName", "admin", "ADMIN"},       // the shipped operator, asked as the login holds it
        {"OPGroup", "OPGroupName", "Clerks", "cLERKS"},
        {"DeviceGroup", "devicegroupname", "Gate", "GATE"},
        {"Schedule", "Schname", "Day Shift", "day shift"},
    };
    for (const Case &c : cases) {
        // "admin" is already in OPinfo, so it is not inserted again; every other value is added
        // first.
        if (c.stored != "admin")
            exec("insert into " + c.table + " (" + c.column + ") values (:v)", {{":v", c.stored}});
        EXPECT_EQ(column("select " + c.column + " from " + c.table + " where " + d.equalsNoCase(c.column, ":p"),
                         {{":p", c.asked}}),
                  QStringList({c.stored}))
            << c.table.toStdString();
        // Adding "x" to the asked value checks that the comparison is a full equality, not a
        // prefix match.
        EXPECT_TRUE(column("select " + c.column + " from " + c.table + " where " + d.equalsNoCase(c.column, ":p"),
                           {{":p", c.asked + "x"}})
                        .isEmpty());
    }
    exec("insert into OPGroup (OPGroupName) values ('b'), ('A'), ('c')");
    // The in-list keeps out the names that the earlier loop stored in OPGroup.
    EXPECT_EQ(column("select OPGroupName from OPGroup where OPGroupName in ('A','b','c') order by "
                     + d.orderNoCase("OPGroupName")),
              QStringList({"A", "b", "c"}));
}

TEST_P(DialectTest, DateTimeBoundsCoverWholeDaysAndTextDatesCompareAsText)
{
    addUser("1");
    for (const char *t : {"2024-02-29 23:59:59", "2024-03-01 00:00:00", "2024-03-01 12:30:00", "2024-03-01 23:59:59",
                          "2024-03-02 00:00:00"})
        exec("insert into Checkinout (Userid, Checktime) values ('1', :t)", {{":t", QString::fromLatin1(t)}});

    QSqlQuery q(db);
    q.prepare("select Checktime from Checkinout where Checktime>=:a and Checktime<=:b order by Checktime");
    bindDateTime(q, ":a", *DbDateTime::parse("2024-03-01")); // a bare day is its midnight
    // The end bound is 23:59:59 of 1 March, so the range keeps the three times on that day and
    // drops 29 February 23:59:59 and 2 March 00:00:00.
    bindDateTime(q, ":b", DbDateTime::endOfDay(QDate(2024, 3, 1)));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    QStringList got;
    while (q.next())
        got << DbDateTime::fromDb(q.value(0)).text();
    EXPECT_EQ(got, QStringList({"2024-03-01 00:00:00", "2024-03-01 12:30:00", "2024-03-01 23:59:59"}));

    // Text date columns: the shift valid on a day.
    exec("insert into Usershift (Userid, Schid, BeginDate, EndDate) values ('1', 1, '2024-01-01', '2024-03-01'), "
         "('1', 2, '2024-03-02', '2034-12-31')");
    QSqlQuery s(db);
    s.prepare("select Schid from Usershift where Userid='1' and BeginDate<=:d and EndDate>=:d2");
    // On 2024-03-01, shift 1 ends that same day, and the inclusive EndDate>= keeps it; shift 2
    // begins on the 2nd, so exactly one Schid is found.
    bindDateText(s, ":d", DbDateText::fromDate(QDate(2024, 3, 1)));
    bindDateText(s, ":d2", DbDateText::fromDate(QDate(2024, 3, 1)));
    ASSERT_TRUE(s.exec());
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toInt(), 1);
    EXPECT_FALSE(s.next());
}

TEST_P(DialectTest, BooleansAreStoredAsZeroAndOne)
{
    addUser("1");
    QSqlQuery q(db);
    q.prepare("insert into Checkinout (Userid, Checktime, Checked, Exported, OpenDoorFlag) values ('1', :t, :c, :e, :o)");
    for (int i = 0; i < 2; ++i) {
        // The two rows are 08:00 (i 0) and 08:01 (i 1), so each can be picked out by its time.
        bindDateTime(q, ":t", DbDateTime::fromDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, i))));
        bindBool(q, ":c", i == 1);
        bindBool(q, ":e", i == 0);
        q.bindValue(":o", toDbValue(QVariant(true))); // a bool from a generic source goes through toDbValue
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    // Checked is true only for i 1, the 08:01 row.
    EXPECT_EQ(column("select Checktime from Checkinout where Checked=1"), QStringList({"2024-01-01 08:01:00"}));
    // Exported is 0 only on the i 1 row, and OpenDoorFlag is 1 on both rows, so the count is 1.
    EXPECT_EQ(column("select count(*) from Checkinout where Exported=0 and OpenDoorFlag=1"), QStringList({"1"}));
    QSqlQuery r(db);
    ASSERT_TRUE(r.exec("select Checked, Exported from Checkinout order by Checktime"));
    ASSERT_TRUE(r.next());
    // Ordered by time, the first row is i 0: Checked false and Exported true.
    EXPECT_FALSE(boolFromDb(r.value(0)));
    EXPECT_TRUE(boolFromDb(r.value(1)));
}

TEST_P(DialectTest, LimitKeepsTheFirstRows)
{
    for (const char *id : {"3", "1", "2"})
        addUser(QString::fromLatin1(id));
    // d.limit(2) is appended directly after the ORDER BY expression, so it must bring its own
    // leading space.
    EXPECT_EQ(column("select Userid from Userinfo order by " + d.numeric("Userid") + d.limit(2)), QStringList({"1", "2"}));
}

TEST_P(DialectTest, ColumnsAreAddedAndRetypedInTheDialectsForm)
{
    exec("create table T_Add (a varchar(5))");
    // addColumns returns a list of statements, each run on its own; the insert below then shows
    // the defaults 2 and 0 filled in.
    for (const QString &sql : d.addColumns("T_Add", {"b integer DEFAULT 2", "c double precision DEFAULT 0"}))
        exec(sql);
    exec("insert into T_Add (a) values ('x')");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("select b, c from T_Add"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toDouble(), 0.0);

    const QString retype = d.alterColumnType("T_Add", "a", "varchar(20)");
    EXPECT_EQ(retype.isEmpty(), d.isSqlite()); // SQLite keeps any text anyway
    if (!retype.isEmpty())
        exec(retype);
    // "twenty characters..." is exactly 20 characters: it fits varchar(20) but not the original
    // varchar(5).
    exec("insert into T_Add (a) values ('twenty characters...')");
    EXPECT_EQ(column("select a from T_Add where b=2 order by a"), QStringList({"twenty characters...", "x"}));

    exec("create view V_T as select a from T_Add");
    exec(d.dropViewIfExists("V_T"));
    // Dropping the same view a second time must still succeed.
    exec(d.dropViewIfExists("V_T")); // a missing view is no error
}

TEST_P(DialectTest, HostileTextIsStoredAndReadBackUnchanged)
{
    const QStringList hostile = {"O'Brien", "a;b", "'; drop table x;--", "\"q\" 'z'", "名字'；--", "x'||'y", "\\' OR 1=1"};
    struct Target { QString table, column; QString keyColumns; QString keyValues; };
    const Target targets[] = {
        {"Userinfo", "Name", "Userid", "'1'"},
        {"Dept", "DeptName", "SupDeptid", "7"},
        {"OPinfo", "OPName", "OPGroupID", "7"},
        {"OPGroup", "OPGroupName", "OPGroupPower1", "7"},
        {"DeviceGroup", "devicegroupname", "", ""},
        {"Schedule", "Schname", "Cycles", "7"},
        {"Holiday", "Name", "Days", "7"},
        {"CheckLog", "Whys", "Userid", "'1'"},
        {"OPLog", "OPlog", "OPid", "7"},
        {"FingerClient", "ClientName", "ClientNumber, Clientid", "7, '7'"},
        {"BasePara", "CustomField", "Workdaylong", "7"},
    };
    for (const QString &value : hostile) {
        for (const Target &t : targets) {
            // Every table is emptied before each insert except DeviceGroup, where only rows with
            // devicegroupid above 5 are removed, so its lower rows stay throughout.
            exec("delete from " + t.table + (t.keyColumns.isEmpty() ? " where devicegroupid > 5" : ""));
            const QString cols = t.keyColumns.isEmpty() ? t.column : t.keyColumns + ", " + t.column;
            const QString vals = t.keyValues.isEmpty() ? ":v" : t.keyValues + ", :v";
            // Key columns supply the other values each table's insert needs, written inline; only
            // the hostile text goes through the :v bind.
            exec("insert into " + t.table + " (" + cols + ") values (" + vals + ")", {{":v", value}});
            // The lookup also binds the value, so it must find exactly the one row, and that row's
            // text must equal the value as inserted.
            EXPECT_EQ(column("select " + t.column + " from " + t.table + " where " + t.column + "=:v", {{":v", value}}),
                      QStringList({value}))
                << t.table.toStdString() << " " << value.toStdString();
        }
    }
    // Nothing was dropped on the way.
    EXPECT_EQ(column("select count(*) from Userinfo"), QStringList({"1"}));
    // Userinfo ends with 1 row because each round deletes before it inserts; the DeviceGroup count
    // shows the kept rows were not removed by any value.
    EXPECT_EQ(column("select count(*) from DeviceGroup"), QStringList({"6"}));
}

INSTANTIATE_TEST_SUITE_P(Databases, DialectTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

TEST(DialectText, DatabaseNamesAreValidatedBeforeTheyReachSql)
{
    const Dialect pg(Dialect::Kind::Postgres);
    struct Case { const char *name; bool valid; };
    for (const Case c : {Case{"Att2012", true}, Case{"_x", true}, Case{"a_b_9", true}, Case{"", false},
                         Case{"9lives", false}, Case{"x\"; drop database y; --", false}, Case{"a b", false},
                         Case{"a-b", false}, Case{"名字", false}}) {
        EXPECT_EQ(Dialect::isValidDatabaseName(QString::fromUtf8(c.name)), c.valid) << c.name;
        // createDatabaseSql gives an empty string for every name that isValidDatabaseName rejects,
        // so no invalid name reaches SQL.
        EXPECT_EQ(pg.createDatabaseSql(QString::fromUtf8(c.name)).isEmpty(), !c.valid) << c.name;
    }
    // The name is double-quoted, so PostgreSQL keeps its mixed case.
    EXPECT_EQ(pg.createDatabaseSql("Att2012"), "CREATE DATABASE \"Att2012\"");
    // The limit is 63 characters, the length of a PostgreSQL identifier; one more is rejected.
    EXPECT_TRUE(Dialect::isValidDatabaseName(QString(63, 'a')));
    EXPECT_FALSE(Dialect::isValidDatabaseName(QString(64, 'a')));
    // SQLite has no CREATE DATABASE, so even a valid name gives an empty string.
    EXPECT_TRUE(Dialect(Dialect::Kind::Sqlite).createDatabaseSql("x").isEmpty());
}

} // namespace
