// The access page's data: zones, groups and who is in which group, within the operator's
// departments, on SQLite and PostgreSQL.

#include "support/SchemaDatabase.h"
#include "terminals/access/AccessMembers.h"
#include "terminals/access/AccessStore.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

using namespace terminals;
using testsupport::Backend;

namespace {

// Each test runs once per backend. SetUp builds a new SchemaDatabase for that backend and fails
// the test at once, with the database's error text, if it did not open.
class AccessStore : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
    }
    QSqlDatabase db() { return database->db(); }
    // Binds the values in order to the ? markers. A statement that fails to run fails the test and
    // prints its SQL.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    // Returns the first column of the first row, or -1 when the query fails or yields no row, so a
    // broken query never reads as a count of zero.
    int count(const QString &sql)
    {
        QSqlQuery q(db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }
    // The name is the id with a P in front. Department and group are the two fields that the
    // listing and move tests filter on.
    void addPerson(const QString &id, int dept, int group)
    {
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, Groupid) VALUES (?, ?, ?, ?)"),
             {id, QStringLiteral("P") + id, dept, group});
    }
    // Returns -1 when there is no such user or the query fails, so a missing person never looks
    // like group 0.
    int groupOf(const QString &id)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT Groupid FROM Userinfo WHERE Userid = ?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
};

// An hour of 25 and a blank mask are both stored as 00:00, while 23:59 and the 08:00 fill are kept
// as typed. The name is cut to its first 20 letters, and saving id 4 twice leaves a single
// AccessTime row.
TEST_P(AccessStore, ZoneTimesThatAreNoTimeAreStoredAsMidnight)
{
    AccessZone zone;
    zone.id = 4;
    zone.times.fill(QStringLiteral("08:00"));
    zone.times[0] = QStringLiteral("25:00");
    zone.times[1] = QStringLiteral("  :  ");
    zone.times[13] = QStringLiteral("23:59");
    ASSERT_TRUE(SaveAccessZone(db(), zone));
    zone.name = QStringLiteral("A name longer than twenty letters");
    ASSERT_TRUE(SaveAccessZone(db(), zone)); // the second save edits the row

    const std::optional<AccessZone> stored = ReadAccessZone(db(), 4);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QStringLiteral("A name longer than t"));
    EXPECT_EQ(stored->times[0], QStringLiteral("00:00"));
    EXPECT_EQ(stored->times[1], QStringLiteral("00:00"));
    EXPECT_EQ(stored->times[2], QStringLiteral("08:00"));
    EXPECT_EQ(stored->times[13], QStringLiteral("23:59"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AccessTime")), 1);
}

TEST_P(AccessStore, FixedGroupsAreNeverWritten)
{
    // Groups 0, 1 and 17 are refused quietly: each save reports success, yet no row is written.
    for (int id : {0, 1, 17})
        ASSERT_TRUE(SaveAccessGroup(db(), {id, QStringLiteral("x"), {1, 2, 3, 4}}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM AccessGroup")), 0);

    // The second save of group 3 replaces both the name and the zones. An empty name is stored as
    // empty rather than keeping "Day".
    ASSERT_TRUE(SaveAccessGroup(db(), {3, QStringLiteral("Day"), {1, 0, 32, 0}}));
    ASSERT_TRUE(SaveAccessGroup(db(), {3, QString(), {2, 0, 0, 0}}));
    const std::optional<AccessGroupRow> stored = ReadAccessGroup(db(), 3);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, QString());
    EXPECT_EQ(stored->zones, (std::array<int, 4>{2, 0, 0, 0}));
}

TEST_P(AccessStore, EntryTexts)
{
    // No name gives the bare id, while a present but empty name still gets the dash.
    EXPECT_EQ(AccessEntryText(5, std::nullopt), QStringLiteral("5"));
    EXPECT_EQ(AccessEntryText(5, QString()), QStringLiteral("5-"));
    EXPECT_EQ(AccessEntryText(5, QStringLiteral("Day")), QStringLiteral("5-Day"));
}

TEST_P(AccessStore, MovesStayInsideTheOperatorsDepartments)
{
    // Department 2 is in the operator's list below and department 3 is not, so person "3" must
    // never be listed or moved.
    exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Ops', 1), (3, 'Other', 1)"));
    addPerson(QStringLiteral("1"), 2, 0);
    addPerson(QStringLiteral("2"), 2, 7);
    addPerson(QStringLiteral("10"), 2, 7);
    addPerson(QStringLiteral("3"), 3, 7); // another operator's department
    // The operator's departments, passed to both the listing and the moves.
    const std::vector<int> mine{0, 2};

    // true lists the members of group 7 and false lists everyone else in the operator's
    // departments, so person "3" appears in neither list.
    const std::vector<AccessPerson> members = ListAccessPeople(db(), mine, 7, true);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].userid, QStringLiteral("2"));
    EXPECT_EQ(members[1].userid, QStringLiteral("10")); // numeric order
    EXPECT_EQ(members[0].deptName, QStringLiteral("Ops"));
    const std::vector<AccessPerson> others = ListAccessPeople(db(), mine, 7, false);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].userid, QStringLiteral("1"));

    // Taken out of a group: out of 0 into 1, out of 7 into 0.
    const struct {
        QString userid;
        int from;
        int expected;
    } removals[] = {{QStringLiteral("1"), 0, 1}, {QStringLiteral("2"), 7, 0}};
    for (const auto &r : removals) {
        // Checks the rule itself, then that a move made with it writes that group to the row.
        EXPECT_EQ(GroupAfterRemoval(r.from), r.expected);
        ASSERT_TRUE(MoveToAccessGroup(db(), {r.userid}, GroupAfterRemoval(r.from), mine));
        EXPECT_EQ(groupOf(r.userid), r.expected) << r.userid.toStdString();
    }

    // The call still succeeds when part of the list lies outside the departments. Only "10" is
    // moved.
    ASSERT_TRUE(MoveToAccessGroup(db(), {QStringLiteral("10"), QStringLiteral("3")}, 5, mine));
    EXPECT_EQ(groupOf(QStringLiteral("10")), 5);
    EXPECT_EQ(groupOf(QStringLiteral("3")), 7); // outside the operator's departments: unchanged
    // An empty department list yields nobody, not everyone.
    EXPECT_TRUE(ListAccessPeople(db(), {}, 7, false).empty());
}

// BackendParamName names each instance after its backend.
INSTANTIATE_TEST_SUITE_P(, AccessStore, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         testsupport::BackendParamName);

} // namespace
