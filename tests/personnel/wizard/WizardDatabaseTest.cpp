// The wizard's database and departments steps without their pages, on SQLite and PostgreSQL:
// choosing a database, storing the choice and the company, creating a server database, and
// making Dept the wizard's tree.

#include "personnel/wizard/WizardDatabase.h"
#include "core/database/ServerDatabase.h"
#include "core/settings/AttIni.h"
#include "core/settings/ConnectionString.h"
#include "personnel/wizard/WizardDepartments.h"
#include "platform/IniFile.h"
#include "support/QtPrinters.h"
#include "support/QueryRows.h"
#include "support/SchemaDatabase.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

using namespace personnel;
using testsupport::Backend;

namespace {

// Each result row comes back as one string with its columns joined by "|", as the expected values
// below show.
QStringList rows(QSqlDatabase db, const QString &sql)
{
    return testsupport::queryRows(db, sql);
}

// An assertion failing inside this void helper ends only the helper, not the calling test.
void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

TCompanyInfo acme()
{
    return {QStringLiteral("Acme"), QStringLiteral("Ann"), QStringLiteral("1 Road"), QStringLiteral("Utopia"),
            QStringLiteral("555"),  QStringLiteral("a@acme.example"), QStringLiteral("acme.example")};
}

class WizardDatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        s = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(s->ok()) << s->error().toStdString();
    }
    // Closing the wizard's connection lets the next test open its own database.
    void TearDown() override { CloseWizardDatabase(); }

    std::unique_ptr<testsupport::SchemaDatabase> s;
};

TEST_P(WizardDatabaseTest, AnEmptyDatabaseGetsTheCompanyAndOneInUseIsLeftAsItIs)
{
    // A freshly made schema opens as having no data.
    const WizardDbChoice empty = ChooseWizardDatabase(s->info());
    ASSERT_TRUE(empty.opened) << empty.error.toStdString();
    EXPECT_FALSE(empty.hasData);

    auto ini = core::openAttIni();
    QString error;
    ASSERT_TRUE(ApplyWizardDatabase(*ini, s->connectionString(), acme(), false, &error)) << error.toStdString();
    EXPECT_EQ(core::connectionStringFromStored(ini->readString("System", "DBConnection")), s->connectionString());
    EXPECT_NE(ini->readString("System", "DBConnection"), s->connectionString()); // stored scrambled
    const QStringList company = rows(WizardDatabase(), "select Company, contacts, address, country, telephone, faxnumber, "
                                                       "email, website, province, Workdaylong from BasePara");
    EXPECT_EQ(company, QStringList{"Acme|Ann|1 Road|Utopia|555||a@acme.example|acme.example||480"});

    // Chosen again, the database is in use: its parameters stay whatever the wizard was told.
    exec(WizardDatabase(), "update BasePara set Workdaylong = 500");
    // The Workdaylong change makes the database count as in use, and the stored company is read
    // back.
    const WizardDbChoice used = ChooseWizardDatabase(s->info());
    ASSERT_TRUE(used.opened);
    EXPECT_TRUE(used.hasData);
    EXPECT_EQ(used.company, QStringLiteral("Acme"));
    TCompanyInfo other = acme();
    other.Company = QStringLiteral("Other");
    // Passed true, the apply leaves BasePara alone, so the other company name and the 480 default
    // are not written over "Acme|500".
    ASSERT_TRUE(ApplyWizardDatabase(*ini, s->connectionString(), other, true, &error));
    EXPECT_EQ(rows(WizardDatabase(), "select Company, Workdaylong from BasePara"), QStringList{"Acme|500"});
}

TEST_P(WizardDatabaseTest, DeptBecomesTheTreeWithTheRootAsOneAndKnownNamesKeepTheirIds)
{
    ASSERT_TRUE(ChooseWizardDatabase(s->info()).opened);
    QSqlDatabase db = WizardDatabase();
    QString error;
    auto ini = core::openAttIni();

    // No company yet: nothing is written, department 1 stays.
    const WizardDept nothing = WizardDeptRoot(db);
    EXPECT_TRUE(nothing.name.isEmpty());
    EXPECT_TRUE(WriteWizardDepartments(db, nothing).ok);
    EXPECT_EQ(rows(db, "select Deptid, DeptName, SupDeptid from Dept"), QStringList{"1|总公司|0"});

    ASSERT_TRUE(ApplyWizardDatabase(*ini, s->connectionString(), acme(), false, &error));
    // OpDept row 77 points at no department. After the write, operator 1's four rights all join to
    // Dept, so this row is gone.
    exec(db, "insert into OpDept (OPid, Deptid) values (1, 77)"); // a stale right
    WizardDept root = WizardDeptRoot(db);
    ASSERT_EQ(root.name, QStringLiteral("Acme"));
    // Sales has East as its child, and the apostrophe and ampersand name checks that names are
    // written as data.
    root.children = {{QStringLiteral("Sales"), {{QStringLiteral("East"), {}}}}, {QStringLiteral("O'Brien & Sons"), {}}};
    EXPECT_TRUE(WizardDeptNameTaken(root, QStringLiteral("East")));
    EXPECT_TRUE(WizardDeptNameTaken(root, QStringLiteral("Acme")));
    EXPECT_FALSE(WizardDeptNameTaken(root, QStringLiteral("east"))); // letter case counts
    const WizardDeptWrite first = WriteWizardDepartments(db, root);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    const QStringList tree = rows(db, "select d.DeptName, coalesce(p.DeptName, '-') from Dept d left join Dept p "
                                      "on p.Deptid = d.SupDeptid order by d.DeptName");
    EXPECT_EQ(tree, QStringList({"Acme|-", "East|Sales", "O'Brien & Sons|Acme", "Sales|Acme"}));
    // The root takes the company's name and keeps id 1 with parent 0.
    EXPECT_EQ(rows(db, "select Deptid, SupDeptid from Dept where DeptName = 'Acme'"), QStringList{"1|0"});
    EXPECT_EQ(rows(db, "select count(*) from OpDept where OPid = 1"), QStringList{"4"});
    EXPECT_EQ(rows(db, "select count(*) from OpDept o join Dept d on d.Deptid = o.Deptid where o.OPid = 1"), QStringList{"4"});

    // Back and Next again: people placed in Sales stay there; a new name gets a new id.
    const QString salesId = rows(db, "select Deptid from Dept where DeptName = 'Sales'").value(0);
    exec(db, QStringLiteral("insert into Userinfo (Userid, Name, Deptid) values ('1', 'One', %1)").arg(salesId));
    root.children[1].name = QStringLiteral("West");
    // Sales is matched by name and keeps its id. The renamed branch is written under a new, higher
    // id instead of reusing the old one, and the count stays four.
    const WizardDeptWrite again = WriteWizardDepartments(db, root);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(rows(db, "select d.DeptName from Userinfo u join Dept d on d.Deptid = u.Deptid"), QStringList{"Sales"});
    EXPECT_EQ(rows(db, "select count(*) from Dept"), QStringList{"4"});
    EXPECT_EQ(rows(db, "select count(*) from Dept where DeptName = 'West' and Deptid > " + salesId), QStringList{"1"});
    // The identity goes on after every id written: a later insert does not collide.
    exec(db, "insert into Dept (DeptName, SupDeptid) values ('Later', 1)");
}

INSTANTIATE_TEST_SUITE_P(Databases, WizardDatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

// This test needs a PostgreSQL server and the program folder that holds the creation script.
TEST(WizardServerDatabase, ANewDatabaseIsMadeOnlyUnderAFreeSafeName)
{
    PALVENORA_REQUIRE_POSTGRES();
    testsupport::TempProgramFolder folder; // the creation script
    core::DbConnectionInfo info = testsupport::PgTestDatabase::serverInfo();
    QString error;
    const std::optional<QStringList> listed = core::ListServerDatabases(info, &error);
    ASSERT_TRUE(listed.has_value()) << error.toStdString();
    EXPECT_TRUE(listed->contains(QStringLiteral("postgres")));

    // An existing database differing only in case counts as already listed.
    info.database = QStringLiteral("POSTGRES");
    EXPECT_EQ(CreateWizardServerDatabase(info, *listed, &error), ServerDbCreation::AlreadyListed);
    // The hyphen makes the name refused before anything is sent to the server.
    info.database = QStringLiteral("a-b");
    EXPECT_EQ(CreateWizardServerDatabase(info, *listed, &error), ServerDbCreation::BadName);

    // A random suffix keeps runs from colliding with databases left by earlier runs.
    info.database = QStringLiteral("wizard_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ASSERT_EQ(CreateWizardServerDatabase(info, *listed, &error), ServerDbCreation::Created) << error.toStdString();
    const WizardDbChoice made = ChooseWizardDatabase(info);
    EXPECT_TRUE(made.opened) << made.error.toStdString();
    EXPECT_FALSE(made.hasData);
    // PostgreSQL refuses to drop a database that still has open connections, so the wizard's
    // connection is closed first.
    CloseWizardDatabase();
    QSqlDatabase maintenance = testsupport::addPgConnection("wizard-drop", testsupport::PgTestDatabase::serverInfo());
    {
        ASSERT_TRUE(maintenance.open());
        QSqlQuery(maintenance).exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(info.database));
        maintenance.close();
    }
    // The last handle is released before removeDatabase, because Qt warns and keeps the connection
    // while a QSqlDatabase copy still refers to it.
    maintenance = QSqlDatabase();
    QSqlDatabase::removeDatabase("wizard-drop");
}

} // namespace
