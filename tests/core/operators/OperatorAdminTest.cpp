// The operators page's work on a real database of either kind: groups with hostile names, rights
// saved bit by bit (the admin group keeps the operators page), operators that can log on with the
// initial password, deletions and resets that spare the logged-on operator, departments and
// terminals, and the own password.

#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorAdmin.h"
#include "core/operators/RightsTable.h"
#include "core/startup/AppState.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::Backend;

// Each test starts logged on as admin, because OperatorAdmin compares against LoginUser: the own
// group, the own password, and the operator at the keyboard. "Start-1" is the password that new
// and reset operators then log on with.
class OperatorAdminTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        setCurrentLanguage(QString());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        ProvisionMissingPasswords(schema->db(), QStringLiteral("407316"));
        // Log rows go to this test's database, carrying the id of whoever is in LoginUser. opLog()
        // reads those rows back. Both functions capture state that TearDown must clear.
        setOpLogTarget({[this] { return schema->db(); }, [] { return LoginUser.OPid; }});
        // The login comes before OperatorAdmin is built, so LoginUser already holds admin from the
        // start.
        logIn("admin", "407316");
        admin = std::make_unique<OperatorAdmin>(schema->db(), QStringLiteral("Start-1"));
    }
    void TearDown() override
    {
        // The log target and LoginUser are globals, so both are reset for the next test.
        setOpLogTarget({});
        LoginUser = TLoginUser{};
    }
    void logIn(const char *name, const char *password)
    {
        TLoginCheck check(schema->db());
        ASSERT_EQ(check.attempt(QLatin1String(name), QLatin1String(password)), LoginOutcome::LoggedOn) << name;
    }
    // Returns the log texts in the order they were written. A failed query gives an empty list.
    QStringList opLog()
    {
        QStringList lines;
        QSqlQuery q(schema->db());
        q.exec(QStringLiteral("SELECT OPlog FROM OPLog ORDER BY Logid"));
        while (q.next())
            lines << q.value(0).toString();
        return lines;
    }
    // Returns the first column of the first row as a number, or -1 if the query fails or returns
    // no row.
    int rows(const QString &sql)
    {
        QSqlQuery q(schema->db());
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
    testsupport::ScriptedOperatorUi ui;
    std::unique_ptr<OperatorAdmin> admin;
};

// Names that contain quotes, SQL fragments or LIKE wildcards are stored and found exactly as
// given. With a sub-box checked, mask 13 becomes bit 0 plus that box's bit: C_Power14_4 gives 1 |
// 16 = 17.
TEST_P(OperatorAdminTest, HostileGroupNamesAreJustNames)
{
    const QStringList names = {"x' OR '1'='1", "');DROP TABLE OPinfo", "\"quoted\"", "%_\\"};
    for (const QString &name : names) {
        const auto id = admin->addGroup(name, {QStringLiteral("C_Power14"), QStringLiteral("C_Power14_4")});
        ASSERT_TRUE(id) << name.toStdString();
        EXPECT_EQ(admin->store().groupId(name), id);
        EXPECT_TRUE(admin->store().groupMembers(*id).isEmpty());
        EXPECT_EQ(admin->store().groupMasks(*id)->at(13), 1 | 16);
    }
    // OPinfo still holds its one row, the administrator, so no name ran as SQL.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM OPinfo")), 1);
    // The shipped admin group plus the four new ones.
    EXPECT_EQ(admin->store().groups().size(), size_t(1 + names.size()));
    // The same name in other letters is refused.
    EXPECT_FALSE(admin->addGroup(QStringLiteral("X' or '1'='1"), {}));
    // The only message comes from the refusal, because successful adds show none.
    EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("输入的用户组名已存在！")});
    // The log line carries the group name verbatim, quotes and all.
    EXPECT_TRUE(opLog().contains(QStringLiteral("增加用户组 ');DROP TABLE OPinfo")));
    // A longer name is cut to the column's 20 characters, also for the duplicate check.
    EXPECT_TRUE(admin->addGroup(QStringLiteral("0123456789abcdefghijXYZ"), {}));
    // Cut to 20 characters, this name equals the stored one without regard to case, so it is
    // refused as a duplicate.
    EXPECT_FALSE(admin->addGroup(QStringLiteral("0123456789ABCDEFGHIJ"), {}));
    EXPECT_TRUE(admin->store().groupExists(QStringLiteral("0123456789abcdefghij")));
}

// Rights are stored as one mask per page, one bit per box. When the admin group is saved, bit 10
// of the first mask is set even though its box was not checked.
TEST_P(OperatorAdminTest, RightsAreSavedBitByBitAndTheAdminGroupKeepsTheOperatorsPage)
{
    const int adminGroup = *admin->store().groupId(QStringLiteral("admin"));
    // Only C_Power13 and C_Power13_7 are checked. Because admin is the logged-on operator's group,
    // own comes back true.
    const auto saved = admin->saveGroupRights(adminGroup, QStringLiteral("Admin"), {QStringLiteral("C_Power13"), QStringLiteral("C_Power13_7")});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->own);
    RightsMasks expected{};
    // 1 | 1024 = 1025. This is the forced box in the first mask, set although it was never passed
    // in.
    expected[0] = 1 | (1 << 10);
    expected[12] = 1 | (1 << 7);
    EXPECT_EQ(*admin->store().groupMasks(adminGroup), expected);
    EXPECT_EQ(LoginUser.Powers, expected); // the own group: at once
    // The returned boxes include the forced one, so the page can show it as checked.
    EXPECT_TRUE(saved->checkedBoxes.contains(QStringLiteral("C_Power1_10")));

    const auto other = admin->addGroup(QStringLiteral("clerks"), {});
    ASSERT_TRUE(other);
    const auto otherSaved = admin->saveGroupRights(*other, QStringLiteral("clerks"), {QStringLiteral("C_Power4")});
    // Saving another group leaves LoginUser.Powers unchanged, which is checked again two lines
    // below.
    EXPECT_FALSE(otherSaved->own);
    EXPECT_EQ(*admin->store().groupMasks(*other), RightsMasks{}); // only the group box: 0
    EXPECT_EQ(LoginUser.Powers, expected);
    // One confirmation for each of the two saves. The addGroup in between showed nothing.
    EXPECT_EQ(ui.infoMessages(), QStringList(2, QStringLiteral("保存用户权限完成！")));
}

TEST_P(OperatorAdminTest, ANewOperatorLogsOnWithTheInitialPasswordAndCanChangeIt)
{
    const auto group = admin->addGroup(QStringLiteral("clerks"), {QStringLiteral("C_Power14"), QStringLiteral("C_Power14_5")});
    // The departments are given as {3, 1}. Mary's login later lists them sorted, with 0 in front.
    const auto opid = admin->addOperator(QStringLiteral("Mary"), *group, {3, 1});
    ASSERT_TRUE(opid);
    // A name that differs only in case counts as a duplicate.
    EXPECT_FALSE(admin->addOperator(QStringLiteral("MARY"), *group, {}));
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("输入的用户名已存在！"));
    EXPECT_TRUE(opLog().contains(QStringLiteral("增加管理员Mary")));

    // Once Mary is logged on, LoginUser is Mary, so changeOwnPassword below works on her password.
    logIn("mary", "Start-1");
    EXPECT_EQ(LoginUser.DeptList, QStringLiteral("0,1,3"));
    // C_Power14 with C_Power14_5 gives 1 | 32 = 33 in mask 13.
    EXPECT_EQ(LoginUser.Powers[13], 1 | 32);

    using PC = OperatorAdmin::PasswordChange;
    // A wrong old password gives OldWrong even though the new passwords match. With the right old
    // password, mismatched new ones give NotSame and two empty ones give Empty.
    EXPECT_EQ(admin->changeOwnPassword(QStringLiteral("wrong"), QStringLiteral("n"), QStringLiteral("n")), PC::OldWrong);
    EXPECT_EQ(admin->changeOwnPassword(QStringLiteral("Start-1"), QStringLiteral("n1"), QStringLiteral("n2")), PC::NotSame);
    EXPECT_EQ(admin->changeOwnPassword(QStringLiteral("Start-1"), QString(), QString()), PC::Empty);
    EXPECT_EQ(admin->changeOwnPassword(QStringLiteral("Start-1"), QStringLiteral(" new pw "), QStringLiteral(" new pw ")), PC::Done);
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("管理员密码修改成功！"));
    // Stored as typed, blanks included: the login does not trim either.
    TLoginCheck check(schema->db());
    EXPECT_EQ(check.attempt(QStringLiteral("Mary"), QStringLiteral("new pw")), LoginOutcome::WrongPassword);
    EXPECT_EQ(check.attempt(QStringLiteral("Mary"), QStringLiteral(" new pw ")), LoginOutcome::LoggedOn);
}

// Neither deletion nor reset applies to the logged-on operator, in any letter case, and neither
// asks first. Everything else asks, and a "no" answer leaves things as they were.
TEST_P(OperatorAdminTest, DeletingAndResettingSpareTheLoggedOnOperatorAndAskFirst)
{
    const int adminGroup = *admin->store().groupId(QStringLiteral("admin"));
    const auto bob = admin->addOperator(QStringLiteral("bob"), adminGroup, {1});
    ASSERT_TRUE(bob);
    // Terminals are given so that the deletion can be shown to remove the OpClient rows as well.
    ASSERT_TRUE(admin->store().setOperatorClients(*bob, {4, 5}));

    // Never the operator at the keyboard, and without a question.
    EXPECT_FALSE(admin->deleteOperator(QStringLiteral("Admin")));
    // Both refusals come before any question, so the list of questions stays empty.
    EXPECT_FALSE(admin->resetPassword(QStringLiteral("ADMIN")));
    EXPECT_TRUE(ui.questions().empty());

    // A group with members stays.
    EXPECT_FALSE(admin->deleteGroup(adminGroup, QStringLiteral("admin")));
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("该用户组下面有用户，不能删除！"));

    // Scripts the answer to the next confirmation question.
    ui.setNextAnswer(true);
    EXPECT_TRUE(admin->resetPassword(QStringLiteral("BOB")));
    TLoginCheck check(schema->db());
    // The reset lets bob log on with "Start-1". That login makes bob the logged-on operator.
    EXPECT_EQ(check.attempt(QStringLiteral("bob"), QStringLiteral("Start-1")), LoginOutcome::LoggedOn);
    // Admin logs on again, because otherwise bob would be the logged-on operator and his deletion
    // would be refused.
    logIn("admin", "407316");

    ui.setNextAnswer(false);
    // Answering no means bob is not deleted, and the call returns false.
    EXPECT_FALSE(admin->deleteOperator(QStringLiteral("bob")));
    ui.setNextAnswer(true);
    EXPECT_TRUE(admin->deleteOperator(QStringLiteral("bob")));
    // Deleting bob also removes his department and terminal rows.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM OpDept WHERE OPid=%1").arg(*bob)), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM OpClient WHERE OPid=%1").arg(*bob)), 0);
    EXPECT_FALSE(admin->store().operatorExists(QStringLiteral("bob")));

    const auto empty = admin->addGroup(QStringLiteral("empty"), {});
    ui.setNextAnswer(true);
    EXPECT_TRUE(admin->deleteGroup(*empty, QStringLiteral("empty")));
    EXPECT_FALSE(admin->store().groupExists(QStringLiteral("empty")));
    const QStringList log = opLog();
    // The reset line logs the name as it was typed, "BOB", not as it is stored.
    for (const char *line : {"恢复管理员密码BOB", "删除管理员bob", "删除用户组 empty"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

// An empty department set is refused with a message. Otherwise both sets replace the stored ones:
// duplicates collapse, an empty terminal set is allowed, and the logged-on operator's DeptList
// follows at once.
TEST_P(OperatorAdminTest, DepartmentsAndTerminalsOfAnOperator)
{
    EXPECT_FALSE(admin->applyDeptsAndClients(QStringLiteral("admin"), {}, {1}));
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("请至少选择一个部门！"));
    // {7, 2, 7} is stored as {2, 7}, and DeptList becomes "0,2,7".
    ASSERT_TRUE(admin->applyDeptsAndClients(QStringLiteral("admin"), {7, 2, 7}, {3, 1}));
    EXPECT_EQ(LoginUser.DeptList, QStringLiteral("0,2,7")); // the own list follows
    EXPECT_EQ(admin->store().operatorClients(QStringLiteral("ADMIN")), (std::set<int>{1, 3}));
    // The second call replaces the sets instead of adding to them, leaving departments {2} and no
    // terminals.
    ASSERT_TRUE(admin->applyDeptsAndClients(QStringLiteral("admin"), {2}, {}));
    EXPECT_EQ(admin->store().operatorDepts(QStringLiteral("admin")), std::set<int>{2});
    EXPECT_TRUE(admin->store().operatorClients(QStringLiteral("admin")).empty());
}

// Each test runs once against SQLite and once against Postgres.
INSTANTIATE_TEST_SUITE_P(Backends, OperatorAdminTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
