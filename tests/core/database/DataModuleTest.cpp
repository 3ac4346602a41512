// The data module: its datasets on both databases, the calculated fields and the record query's
// extra column.

#include "core/database/DataModule.h"
#include "platform/Clock.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace core;
using testsupport::Backend;

namespace {

class DataModuleTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Constructs the data module only after the schema database reports ok, and connects it
        // with the schema's own connection string, so TDM's datasets and the test's direct queries
        // through s->db() see the same tables.
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->Connect(s->connectionString())) << dm->lastError().toStdString();
    }
    // Drops the data module and its connection explicitly, before the schema database object it
    // was connected to is destroyed.
    void TearDown() override { dm.reset(); }
    // Opens any SQL through Qry, including inserts, and prints the driver error with the
    // statement. A failing ASSERT here only returns from run, so the calling test carries on.
    void run(const QString &sql)
    {
        ASSERT_TRUE(dm->Qry.open(sql)) << dm->Qry.lastError().toStdString() << "\n" << sql.toStdString();
    }

    std::unique_ptr<testsupport::SchemaDatabase> s;
    std::unique_ptr<TDM> dm;
};

TEST_P(DataModuleTest, EveryDesignQueryOpensOnTheSchema)
{
    // Datasets with no design SQL are skipped. Each other one is opened and then closed again, so
    // the next dataset starts without a query left open.
    for (TDataset *d : dm->datasets()) {
        if (d->designSql().isEmpty())
            continue;
        EXPECT_TRUE(d->open()) << d->name().toStdString() << ": " << d->lastError().toStdString();
        d->close();
    }
}

TEST_P(DataModuleTest, AnOpenDatasetStillSeesAnotherConnectionsWritesAndMayWrite)
{
    // Three seed rows go in through the data module's own connection before Qry is opened, so the
    // open dataset holds exactly those three.
    QSqlQuery seed(dm->ADOConnection1());
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(seed.exec(QStringLiteral("insert into OPLog (OPid, OPlog) values (1, 'seed %1')").arg(i)));
    // Releases the seed statement before Qry opens a query on the same connection.
    seed.finish();
    ASSERT_TRUE(dm->Qry.open(QStringLiteral("select OPlog from OPLog order by Logid")));

    // Another thread's connection (the terminal worker's) writes while the dataset stays open.
    QSqlQuery other(s->db());
    ASSERT_TRUE(other.exec(QStringLiteral("insert into OPLog (OPid, OPlog) values (2, 'from the worker')")));

    QSqlQuery own(dm->ADOConnection1());
    // Expects 4: the three seeds plus the row the second connection wrote while Qry stayed open.
    ASSERT_TRUE(own.exec(QStringLiteral("select count(*) from OPLog")));
    ASSERT_TRUE(own.next());
    EXPECT_EQ(own.value(0).toInt(), 4);
    // Releases the count result before the same connection writes again.
    own.finish();
    EXPECT_TRUE(own.exec(QStringLiteral("insert into OPLog (OPid, OPlog) values (1, 'own')"))) << own.lastError().text().toStdString();

    // The dataset still gives its rows from the first.
    QStringList rows;
    // Reading on after both later inserts still gives only the three seeds in Logid order; neither
    // the worker's row nor the own row appears.
    while (dm->Qry.query().next())
        rows << dm->Qry.query().value(0).toString();
    EXPECT_EQ(rows, (QStringList{"seed 1", "seed 2", "seed 3"}));
}

TEST_P(DataModuleTest, TheRecordQueryStartsWithAnEmptyDateTimeColumn)
{
    run("insert into Checkinout (Userid, Checktime) values ('1', '2024-03-01 08:00:00')");
    // The default record query gets an empty _datetime column put in front, so the table's Logid
    // moves to column 1.
    ASSERT_TRUE(dm->Qryrecord.open()) << dm->Qryrecord.lastError().toStdString();
    const QSqlRecord r = dm->Qryrecord.query().record();
    EXPECT_EQ(r.fieldName(0).toLower(), "_datetime");
    EXPECT_EQ(r.fieldName(1).toLower(), "logid");
    ASSERT_TRUE(dm->Qryrecord.query().next());
    EXPECT_EQ(dm->Qryrecord.query().value(0).toString(), "");
    // A sub-select stays as written.
    ASSERT_TRUE(dm->Qryrecord.open("select Userid from Checkinout where Userid in (select Userid from Checkinout)"))
        << dm->Qryrecord.lastError().toStdString();
    // Two columns: Userid plus the _datetime put in front of the outer select only; the inner
    // select is left as written.
    EXPECT_EQ(dm->Qryrecord.query().record().count(), 2);
}

TEST_P(DataModuleTest, CalculatedFieldsFollowTheirCodes)
{
    // Only Resource/Beaway is answered from this text source; every other key falls back to the
    // default passed in.
    dm->setLangText([](const QString &section, const QString &key, const QString &def) {
        return section == "Resource" && key == "Beaway" ? QString("Business trip") : def;
    });
    // Codes 1 to 3 have fixed texts; 0 and 4, outside that range, give an empty string.
    EXPECT_EQ(dm->Edittype(1), "增加");
    EXPECT_EQ(dm->Edittype(2), "修改");
    EXPECT_EQ(dm->Edittype(3), "删除");
    EXPECT_EQ(dm->Edittype(0), "");
    EXPECT_EQ(dm->Edittype(4), "");

    run("insert into LeaveClass (Classname) values ('Sick')");
    dm->Qry.open("select Classid from LeaveClass where Classname='Sick'");
    ASSERT_TRUE(dm->Qry.query().next());
    const int sick = dm->Qry.query().value(0).toInt();
    // Id 0 takes the Beaway text from the language source. Other ids are looked up by Classid, so
    // an id 100 past the new class finds nothing and gives "".
    EXPECT_EQ(dm->LeaveType(0), "Business trip");
    EXPECT_EQ(dm->LeaveType(sick), "Sick");
    EXPECT_EQ(dm->LeaveType(sick + 100), "");

    // Today is fixed at 2024-03-15. User 5 has Old for the whole year and New for just today; user
    // 6's assignment ended 2024-03-14.
    platform::ManualClock clock(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
    run("insert into Schedule (Schname) values ('Old'), ('New')");
    run("insert into Usershift (Userid, Schid, BeginDate, EndDate) values "
        "('5', 1, '2024-01-01', '2024-12-31'), ('5', 2, '2024-03-15', '2024-03-15'), ('6', 1, '2023-01-01', '2024-03-14')");
    // Codes 2 and 0 give fixed texts whatever the user; only code 1 looks at Usershift.
    EXPECT_EQ(dm->UserClass(2, "5"), "智能排班");
    EXPECT_EQ(dm->UserClass(0, "5"), "不排班");
    EXPECT_EQ(dm->UserClass(1, "5"), "New"); // the assignment that began last
    EXPECT_EQ(dm->UserClass(1, "6"), "");    // ended yesterday
    EXPECT_EQ(dm->UserClass(1, "7"), "");
    // With the flag set, code 1 gives an empty string even for user 5, who has a current
    // assignment.
    dm->SkipUserClassCalc = true;
    EXPECT_EQ(dm->UserClass(1, "5"), "");
}

INSTANTIATE_TEST_SUITE_P(Databases, DataModuleTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

TEST(DataModule, Uid64ReadsTheIdAsANumber)
{
    struct Case { const char *id; std::optional<qint64> value; };
    // Leading zeros are accepted ("007" gives 7). "9223372036854775807" is exactly INT64_MAX,
    // while the 20-digit value exceeds it and gives nullopt, as do empty, non-digit and decimal
    // ids.
    for (const Case c : {Case{"007", 7}, Case{"123", 123}, Case{"0", 0}, Case{"12a", std::nullopt}, Case{"", std::nullopt},
                         Case{"9223372036854775807", INT64_MAX}, Case{"99999999999999999999", std::nullopt},
                         Case{"1.5", std::nullopt}})
        EXPECT_EQ(TDM::uid64(QString::fromLatin1(c.id)), c.value) << c.id;
}

TEST(DataModule, RecordQueryRewriteTouchesOnlyTheLeadingSelect)
{
    struct Case { const char *in; const char *out; };
    for (const Case c : {
             // The empty _datetime column goes after the leading select, or after distinct,
             // keeping leading spaces and the keyword's case. Later "select" text in a column
             // name, a subquery or a literal is left alone, and non-select statements pass through
             // unchanged.
             Case{"select * from Checkinout", "select ''as _datetime, * from Checkinout"},
             Case{"  SELECT a.Userid FROM V_Record a", "  SELECT ''as _datetime, a.Userid FROM V_Record a"},
             Case{"select distinct Userid from Checkinout", "select distinct ''as _datetime, Userid from Checkinout"},
             Case{"select Selected from t where x in (select y from z) and w='select'",
                  "select ''as _datetime, Selected from t where x in (select y from z) and w='select'"},
             Case{"update t set a=1", "update t set a=1"},
         })
        EXPECT_EQ(TDM::QryrecordBeforeOpen(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

} // namespace
