// People's terminal rights, their copy and the department transfer, bounded by the operator's
// departments and terminals, on SQLite and PostgreSQL.

#include "personnel/rights/RightsChanges.h"
#include "personnel/rights/RightsTree.h"
#include "support/SchemaDatabase.h"

#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

using namespace personnel;
using testsupport::Backend;

namespace {

class Rights : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        database = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(database->ok()) << database->error().toStdString();
        exec(QStringLiteral("INSERT INTO DeviceGroup (devicegroupid, devicegroupname) VALUES (12, 'Twelve')"));
        exec(QStringLiteral("INSERT INTO Dept (Deptid, DeptName, SupDeptid) VALUES (2, 'Mine', 1), (3, 'Theirs', 1)"));
        // Terminal 3 in group 1, 5 in group 12, 11 in none: the operator's; 9 is another operator's.
        for (const auto &[number, group] : {std::pair{3, 1}, std::pair{5, 12}, std::pair{9, 1}, std::pair{11, -1}})
            exec(QStringLiteral("INSERT INTO FingerClient (ClientNumber, Clientid, ClientName, FloorID) VALUES (?, ?, ?, ?)"),
                 {number, QString::number(number), QStringLiteral("T%1").arg(number), group});
        for (int number : {3, 5, 11})
            exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (1, ?)"), {number});
        exec(QStringLiteral("INSERT INTO OpClient (OPid, ClientNumber) VALUES (2, 9)"));
        person(QStringLiteral("100"), 2, {3, 5, 9});
        person(QStringLiteral("101"), 2, {9});
        person(QStringLiteral("200"), 3, {3}); // another operator's department
        scope = OperatorScope::of(db(), 1, QStringLiteral("0,1,2"));
    }
    QSqlDatabase db() { return database->db(); }
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << sql.toStdString();
    }
    void person(const QString &id, int dept, const std::vector<int> &terminals)
    {
        exec(QStringLiteral("INSERT INTO Userinfo (Userid, Name, Deptid, Groupid, UserFlag) VALUES (?, ?, ?, 4, 1)"),
             {id, QStringLiteral("P") + id, dept});
        for (int t : terminals)
            exec(QStringLiteral("INSERT INTO UserPower (Userid, ClientNumber, PowerFlag) VALUES (?, ?, 0)"), {id, t});
    }
    std::set<int> rightsOf(const QString &id)
    {
        std::set<int> rights;
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT ClientNumber FROM UserPower WHERE Userid = ?"));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
        while (q.next())
            rights.insert(q.value(0).toInt());
        return rights;
    }
    QString field(const QString &id, const char *column)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT %1 FROM Userinfo WHERE Userid = ?").arg(QLatin1String(column)));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    std::unique_ptr<testsupport::SchemaDatabase> database;
    OperatorScope scope;
};

TEST_P(Rights, TreeShowsTheOperatorsTerminalsByGroupWithTheRightsHeld)
{
    const std::vector<RightsGroup> tree = LoadRightsTree(db(), scope, QStringLiteral("100"));
    std::map<int, std::vector<std::pair<int, bool>>> shown;
    for (const RightsGroup &g : tree)
        for (const RightsTerminal &t : g.terminals)
            shown[g.groupId].push_back({t.clientNumber, t.held});
    // Group 12 holds terminal 5 without disturbing the marks; 9 and the groupless 11 are absent.
    EXPECT_EQ(shown, (std::map<int, std::vector<std::pair<int, bool>>>{{1, {{3, true}}}, {12, {{5, true}}}}));
    EXPECT_EQ(tree.back().groupId, 12);
    EXPECT_EQ(tree.front().terminals.front().text, QStringLiteral("3[T3]"));

    for (const RightsGroup &g : LoadRightsTree(db(), scope, QString()))
        for (const RightsTerminal &t : g.terminals)
            EXPECT_FALSE(t.held);
}

TEST_P(Rights, UntickingATerminalTakesOnlyThatRightAndKeepsOtherOperatorsRows)
{
    const QStringList people{QStringLiteral("100")};
    EXPECT_EQ(RightsToLose(db(), people, scope, {3}), (std::set<std::pair<QString, int>>{{QStringLiteral("100"), 5}}));
    ASSERT_EQ(ReplaceRights(db(), people, scope, {3}), std::nullopt);
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{3, 9}));
}

TEST_P(Rights, SeveralPeopleGetExactlyTheTickedTerminals)
{
    const QStringList people{QStringLiteral("100"), QStringLiteral("101"), QStringLiteral("200")};
    EXPECT_EQ(RightsToLose(db(), people, scope, {5, 11}), (std::set<std::pair<QString, int>>{{QStringLiteral("100"), 3}}));
    ASSERT_EQ(ReplaceRights(db(), people, scope, {5, 11, 9}), std::nullopt); // 9 is not the operator's to give
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{5, 9, 11}));
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{5, 9, 11}));
    EXPECT_EQ(rightsOf(QStringLiteral("200")), (std::set<int>{3})); // outside the departments
}

TEST_P(Rights, CopyTakesGroupModeAndTheOperatorsRightsOnly)
{
    EXPECT_EQ(CheckCopySource(db(), scope, QStringLiteral("999")), CopySource::NotFound);
    EXPECT_EQ(CheckCopySource(db(), scope, QStringLiteral("200")), CopySource::OutOfScope);
    EXPECT_TRUE(CopyRights(db(), QStringLiteral("200"), {QStringLiteral("101")}, scope).has_value());
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{9}));

    exec(QStringLiteral("UPDATE Userinfo SET Groupid = 7, UserFlag = 3 WHERE Userid = '100'"));
    std::vector<int> progress;
    ASSERT_EQ(CopyRights(db(), QStringLiteral("100"), {QStringLiteral("100"), QStringLiteral("101")}, scope,
                         [&](int done) { progress.push_back(done); }),
              std::nullopt);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
    EXPECT_EQ(rightsOf(QStringLiteral("101")), (std::set<int>{3, 5, 9})); // 9 his own, kept; not copied
    EXPECT_EQ(field(QStringLiteral("101"), "Groupid"), QStringLiteral("7"));
    EXPECT_EQ(field(QStringLiteral("101"), "UserFlag"), QStringLiteral("3"));
    EXPECT_EQ(rightsOf(QStringLiteral("100")), (std::set<int>{3, 5, 9})); // the source unchanged
}

TEST_P(Rights, TransferOnlyIntoManagedDepartments)
{
    const QStringList people{QStringLiteral("100"), QStringLiteral("200")};
    EXPECT_EQ(TransferPeople(db(), people, 3, scope), TransferResult::Refused);
    EXPECT_EQ(field(QStringLiteral("100"), "Deptid"), QStringLiteral("2"));
    EXPECT_EQ(TransferPeople(db(), people, 1, scope), TransferResult::Done);
    EXPECT_EQ(field(QStringLiteral("100"), "Deptid"), QStringLiteral("1"));
    EXPECT_EQ(field(QStringLiteral("200"), "Deptid"), QStringLiteral("3"));
}

INSTANTIATE_TEST_SUITE_P(, Rights, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
