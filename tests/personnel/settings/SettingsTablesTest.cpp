// The settings pages' tables on both databases: departments added, renamed and deleted, the
// custom-field list stored, the leave choices with their class ids.

#include "core/database/Dialect.h"
#include "personnel/params/AttParamLoaders.h"
#include "personnel/params/AttParams.h"
#include "personnel/people/CustomFields.h"
#include "personnel/settings/LeaveClassChoices.h"
#include "personnel/trees/DeptEditing.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace personnel;
using testsupport::Backend;

class SettingsTables : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        db = schema->db();
        // Gives department 1 a known name, so the duplicate checks below can collide with the
        // company row.
        exec("UPDATE Dept SET DeptName = 'Company' WHERE Deptid = 1"); // the shipped company row
    }
    // The custom-field test loads and changes the shared BasePar, so it is reset after each test.
    void TearDown() override { BasePar = TBasePar{}; }

    void exec(const QString &sql)
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << " " << q.lastError().text().toStdString();
    }
    int count(const QString &sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString() << " " << q.lastError().text().toStdString();
        return q.value(0).toInt();
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
    QSqlDatabase db;
};

TEST_P(SettingsTables, AnAddedDepartmentIsManagedByItsOperatorAtOnce)
{
    // Arguments are name, parent and operator. The new id must be above the company's 1, and an
    // OpDept row must give operator 7 the new department in the same call.
    const DeptEditResult added = AddDepartment(db, "Sales", 1, 7);
    ASSERT_TRUE(added.ok()) << added.error.toStdString();
    EXPECT_GT(added.deptId, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dept WHERE DeptName = 'Sales' AND SupDeptid = 1 AND Deptid = %1").arg(added.deptId)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OpDept WHERE OPid = 7 AND Deptid = %1").arg(added.deptId)), 1);
}

TEST_P(SettingsTables, DepartmentNamesAreUniqueWithoutRegardToCase)
{
    ASSERT_TRUE(AddDepartment(db, "Sales", 1, 7).ok());
    const int sales = count("SELECT Deptid FROM Dept WHERE DeptName = 'Sales'");
    const auto east = AddDepartment(db, "East", sales, 7);
    ASSERT_TRUE(east.ok());
    // The cases are evaluated in order as the array is built, so the rename to North runs after
    // the others. Names must be unique across the whole table, ignoring case and parent, and that
    // includes a department's own current name.
    const struct {
        const char *what;
        DeptEditResult result;
        DeptEditOutcome outcome;
    } cases[] = {
        {"another case, another parent", AddDepartment(db, "SALES", east.deptId, 7), DeptEditOutcome::Duplicate},
        {"the company's name", AddDepartment(db, "company", sales, 7), DeptEditOutcome::Duplicate},
        {"empty", AddDepartment(db, "  ", sales, 7), DeptEditOutcome::EmptyName},
        {"rename to its own name", RenameDepartment(db, east.deptId, "east"), DeptEditOutcome::Duplicate},
        {"rename to another's", RenameDepartment(db, east.deptId, "sales"), DeptEditOutcome::Duplicate},
        {"rename", RenameDepartment(db, east.deptId, "North"), DeptEditOutcome::Done},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.result.outcome, c.outcome) << c.what;
    // Company, Sales and the renamed East: no refused attempt added a row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept WHERE DeptName = 'North'"), 1);
}

TEST_P(SettingsTables, DeletingMovesTheStaffToDepartmentOneAndDropsTheRights)
{
    const auto sales = AddDepartment(db, "Sales", 1, 7);
    ASSERT_TRUE(sales.ok());
    exec(QStringLiteral("INSERT INTO OpDept (OPid, Deptid) VALUES (8, %1)").arg(sales.deptId));
    exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Ann', %1)").arg(sales.deptId));
    exec("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('2', 'Bob', -1)");

    // Department 1 cannot be deleted. Deleting Sales moves Ann to department 1, leaves Bob at -1
    // and removes the OpDept rows of every operator for Sales, operator 8 included.
    EXPECT_EQ(DeleteDepartment(db, 1).outcome, DeptEditOutcome::Protected);
    ASSERT_TRUE(DeleteDepartment(db, sales.deptId).ok());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Dept"), 1);
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '1'"), 1);
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '2'"), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM OpDept WHERE Deptid = %1").arg(sales.deptId)), 0);
}

TEST_P(SettingsTables, AFailedDeleteLeavesEverythingAsItWas)
{
    const auto sales = AddDepartment(db, "Sales", 1, 7);
    ASSERT_TRUE(sales.ok());
    exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid) VALUES ('1', 'Ann', %1)").arg(sales.deptId));
    // With the table gone the delete must fail with a message. The department row and Ann's
    // department must both be back as they were, so the earlier steps are undone.
    exec("ALTER TABLE OpDept RENAME TO OpDeptGone"); // the last step fails
    const DeptEditResult r = DeleteDepartment(db, sales.deptId);
    EXPECT_EQ(r.outcome, DeptEditOutcome::DatabaseError);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Dept WHERE Deptid = %1").arg(sales.deptId)), 1);
    EXPECT_EQ(count("SELECT Deptid FROM Userinfo WHERE Userid = '1'"), sales.deptId);
}

TEST_P(SettingsTables, TheCustomFieldListIsStoredOnlyWhenItChanged)
{
    ASSERT_TRUE(LoadBasePara(db));
    // The names are joined with a comma after each one. BasePar, the list read from it and the
    // stored column must all agree.
    ASSERT_TRUE(SaveCustomFieldsText(db, {"Shoe size", "Locker"}));
    EXPECT_EQ(BasePar.CustomField, "Shoe size,Locker,");
    EXPECT_EQ(ListCustomFields(), (QStringList{"Shoe size", "Locker"}));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT CustomField FROM BasePara") && q.next());
    EXPECT_EQ(q.value(0).toString(), "Shoe size,Locker,");
    // Releases the open result set before the next write on the same connection.
    q.finish();
    ASSERT_TRUE(SaveCustomFieldsText(db, {}));
    // A stale value is set before reloading, so the empty result proves the empty list was written
    // to the database.
    BasePar.CustomField = QStringLiteral("stale,");
    ASSERT_TRUE(LoadBasePara(db));
    EXPECT_EQ(BasePar.CustomField, "");
}

TEST_P(SettingsTables, LeaveChoicesKeepTheClassIdsBesideTheTexts)
{
    exec("INSERT INTO LeaveClass (Classid, Classname) VALUES (2, 'Sick')");
    exec("INSERT INTO LeaveClass (Classid, Classname) VALUES (5, 'Annual')");
    const LeaveClassChoices choices = ReadLeaveClassChoices(db);
    // Two fixed choices come first: an empty text with id -1 and the built-in name with id 0. The
    // table's classes follow, with ids kept beside their texts by position.
    EXPECT_EQ(choices.texts, (QStringList{"", "公出", "Sick", "Annual"}));
    EXPECT_EQ(choices.ids, (QList<int>{-1, 0, 2, 5}));
}

INSTANTIATE_TEST_SUITE_P(Backends, SettingsTables, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

TEST(CustomFieldRules, ANewNameIsRefusedWhenEmptyTooLongWithACommaOrTaken)
{
    const QStringList list = {"Locker", "Shoe size"};
    const struct {
        QString name;
        CustomFieldRefusal refusal;
    } cases[] = {
        {"", CustomFieldRefusal::Empty},
        {QString(21, QLatin1Char('x')), CustomFieldRefusal::TooLong},
        {QString(20, QLatin1Char('x')), CustomFieldRefusal::None},
        {"a,b", CustomFieldRefusal::Comma},
        {"Locker", CustomFieldRefusal::Duplicate},
        {"locker", CustomFieldRefusal::None}, // names compare exactly
        {"Badge", CustomFieldRefusal::None},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CheckNewCustomField(list, c.name), c.refusal) << c.name.toStdString();
    // A comma follows every name, the last one too. Parsing the joined text gives the original
    // list back.
    EXPECT_EQ(JoinCustomFieldNames(list), "Locker,Shoe size,");
    EXPECT_EQ(ParseCustomFieldNames(JoinCustomFieldNames(list)), list);
}

TEST(StatusChoices, TheNamedStatusesEndAtTheFirstOneNamedByItsNumber)
{
    std::array<terminals::TStatusEntry, terminals::kStatusCount> statuses;
    // A status whose text is its own number counts as unnamed. The list stops at the first such
    // status, so with every status numbered nothing is offered.
    for (int i = 0; i < terminals::kStatusCount; ++i)
        statuses[std::size_t(i)].StatusText = QString::number(i);
    EXPECT_EQ(NamedStatusTexts(statuses), QStringList{});
    statuses[0].StatusText = "In";
    statuses[1].StatusText = "Out";
    // Index 2 still holds "2", so the list ends there and Lunch at index 3 is left out.
    statuses[3].StatusText = "Lunch"; // after an unnamed status: not offered
    EXPECT_EQ(NamedStatusTexts(statuses), (QStringList{"In", "Out"}));
    // With every status named, the whole array is returned.
    for (auto &s : statuses)
        s.StatusText = "x";
    EXPECT_EQ(NamedStatusTexts(statuses).size(), terminals::kStatusCount);
}

TEST(DeptButtonRules, TheButtonsFollowTheSelectedNode)
{
    const struct {
        const char *node;
        bool managed, company, topLevel, hasChildren;
        DeptButtons buttons;
    } cases[] = {
        {"not managed", false, false, false, false, {}},
        {"the company", true, true, true, true, {true, true, false}},
        {"another top-level node", true, false, true, false, {}},
        {"with sub-departments", true, false, false, true, {true, true, false}},
        {"a leaf", true, false, false, false, {true, true, true}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeptButtonsFor(c.managed, c.company, c.topLevel, c.hasChildren), c.buttons) << c.node;
}

} // namespace
