// The login checks against a real database of either kind: the shipped administrator with the
// initial password, names without regard to case, three wrong passwords per window, the lock
// screen's fixed name, and what a successful login leaves in LoginUser.

#include "core/operators/InitialPassword.h"
#include "core/operators/Login.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/security/PasswordHash.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace core;
using testsupport::Backend;

// Runs each login test once for each database backend named in the instantiation at the end of
// this file. Every test gets its own database with a schema.
class LoginTest : public ::testing::TestWithParam<Backend> {
protected:
    // TLoginCheck writes into the global LoginUser and MainState and calls the startup hooks, so
    // all three are reset here. Without this, one test's login would leak into the next.
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(GetParam());
        schema = std::make_unique<testsupport::SchemaDatabase>(GetParam());
        ASSERT_TRUE(schema->ok()) << schema->error().toStdString();
        setCurrentLanguage(QString()); // built-in texts
        LoginUser = TLoginUser{};
        MainState = TMainState{};
        startupHooks() = StartupHooks{};
        // The hook only counts calls, so a test can check how many successful logins asked for the
        // department trees to be refreshed.
        startupHooks().refreshDeptTrees = [this] { ++treeRefreshes; };
        // Gives every operator without a password a hash of the initial password. The shipped
        // administrator has none before this step, so the tests log on as admin with "407316".
        ProvisionMissingPasswords(schema->db(), QStringLiteral("407316"));
    }
    // The refresh hook captures this fixture, so it is cleared before the fixture goes away.
    void TearDown() override { startupHooks() = StartupHooks{}; }

    // If the statement fails, the assertion returns from this helper only, not from the calling
    // test, and reports the SQL text.
    void exec(const QString &sql)
    {
        QSqlQuery q(schema->db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }

    std::unique_ptr<testsupport::SchemaDatabase> schema;
    testsupport::ScriptedOperatorUi ui;
    // Number of refreshDeptTrees calls made since SetUp.
    int treeRefreshes = 0;
};

// The stored administrator password is a PBKDF2 hash, not clear text. The lookup ignores the case
// of the name, and LoginUser gets the upper-case name "ADMIN" whatever was typed.
TEST_P(LoginTest, TheShippedAdministratorLogsOnWithTheInitialPasswordWhateverTheCaseOfTheName)
{
    const auto admin = OperatorStore(schema->db()).findOperator(QStringLiteral("admin"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(admin->OPPwd.startsWith(QStringLiteral("pbkdf2-sha256$")));

    for (const char *name : {"admin", "ADMIN", "Admin"}) {
        // Cleared on each pass, so the fields checked below come from this login and not from the
        // one before.
        LoginUser = TLoginUser{};
        TLoginCheck check(schema->db());
        // A new TLoginCheck clears MainState.LoggedOn, so it reads false again even after the
        // previous pass logged on.
        EXPECT_FALSE(MainState.LoggedOn);
        ASSERT_EQ(check.attempt(QLatin1String(name), QStringLiteral("407316")), LoginOutcome::LoggedOn) << name;
        EXPECT_EQ(LoginUser.OPid, admin->OPid);
        EXPECT_EQ(LoginUser.OPName, QStringLiteral("ADMIN"));
        // 65535 is 0xFFFF, meaning all sixteen bits of the first mask are set, while the third
        // mask holds no rights.
        EXPECT_EQ(LoginUser.Powers[0], 65535);
        EXPECT_EQ(LoginUser.Powers[2], 0);
        EXPECT_TRUE(MainState.LoggedOn);
        EXPECT_TRUE(MainState.DeptTreesDirty);
    }
    // One refresh for each successful login, and there were three names.
    EXPECT_EQ(treeRefreshes, 3);
    EXPECT_TRUE(ui.infos().empty());

    // Provisioning again leaves a set password alone.
    ProvisionMissingPasswords(schema->db(), QStringLiteral("other"));
    EXPECT_EQ(OperatorStore(schema->db()).findOperator(QStringLiteral("admin"))->OPPwd, admin->OPPwd);
}

// Only a wrong password for a known name counts toward the three failures. The third failure
// returns Ended instead of WrongPassword, and nothing is left logged on.
TEST_P(LoginTest, ThreeWrongPasswordsInOneWindowEndItAndUnknownNamesDoNotCount)
{
    TLoginCheck check(schema->db());
    // An empty name is refused before any lookup. Judging by the six messages checked below, it
    // shows no message either.
    EXPECT_EQ(check.attempt(QString(), QStringLiteral("407316")), LoginOutcome::EmptyName);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(check.attempt(QStringLiteral("nobody"), QStringLiteral("407316")), LoginOutcome::UnknownName);
    // Three unknown names in a row still leave the failure count at zero.
    EXPECT_EQ(check.failures(), 0);
    EXPECT_EQ(check.attempt(QStringLiteral("admin"), QStringLiteral("1")), LoginOutcome::WrongPassword);
    // A trailing blank makes the password wrong, because the typed password is not trimmed.
    EXPECT_EQ(check.attempt(QStringLiteral("admin"), QStringLiteral("407316 ")), LoginOutcome::WrongPassword);
    EXPECT_EQ(check.attempt(QStringLiteral("admin"), QString()), LoginOutcome::Ended);
    EXPECT_FALSE(MainState.LoggedOn);
    EXPECT_EQ(LoginUser.OPid, 0);

    // Six messages in all: three for the unknown names, two that count the chances left (2, then
    // 1), and one when the window ends.
    const QStringList expected = {
        QStringLiteral("用户名输入错误！"), QStringLiteral("用户名输入错误！"), QStringLiteral("用户名输入错误！"),
        QStringLiteral("管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！"),
        QStringLiteral("管理员密码输入错误，还有 1 次机会，\r\n请重新输入您的密码！"),
        QStringLiteral("管理员密码输入错误，系统终止运行！")};
    EXPECT_EQ(ui.infoMessages(), expected);
    ASSERT_EQ(ui.infos().size(), 6u);
    // The unknown-name messages and the final message use icon 2, while the chances-left messages
    // use icon 1.
    EXPECT_EQ(ui.infos()[0].icon, 2);
    EXPECT_EQ(ui.infos()[3].icon, 1);
    EXPECT_EQ(ui.infos()[5].icon, 2);
}

// Failures are counted per TLoginCheck object. Two failures followed by the right password log on,
// and a new window starts again from zero.
TEST_P(LoginTest, TwoWrongPasswordsThenTheRightOneAndANewWindowCountsAgain)
{
    TLoginCheck first(schema->db());
    EXPECT_EQ(first.attempt(QStringLiteral("admin"), QStringLiteral("a")), LoginOutcome::WrongPassword);
    EXPECT_EQ(first.attempt(QStringLiteral("admin"), QStringLiteral("b")), LoginOutcome::WrongPassword);
    EXPECT_EQ(first.attempt(QStringLiteral("admin"), QStringLiteral("407316")), LoginOutcome::LoggedOn);

    // The second argument fixes the name, as a lock screen does. Here it is the name just logged
    // on, "ADMIN".
    TLoginCheck lock(schema->db(), LoginUser.OPName);
    EXPECT_FALSE(MainState.LoggedOn); // a new login window clears it
    EXPECT_EQ(lock.attempt(QStringLiteral("admin"), QStringLiteral("a")), LoginOutcome::WrongPassword);
    // The count is 1, not 3, because the first window's two failures do not carry over.
    EXPECT_EQ(lock.failures(), 1);
    EXPECT_EQ(lock.attempt(QStringLiteral("admin"), QStringLiteral("407316")), LoginOutcome::LoggedOn);
}

// With a fixed name, the typed name is ignored, even when it is empty. Afterwards a normal window
// logs on by the typed name again.
TEST_P(LoginTest, TheLockScreenChecksOnlyTheLockedOperator)
{
    OperatorStore store(schema->db());
    const auto groupId = store.groupId(QStringLiteral("ADMIN"));
    ASSERT_TRUE(groupId);
    // The clerk joins the ADMIN group with a 1000-round hash, a count that VerifyPassword accepts.
    ASSERT_TRUE(store.addOperator(QStringLiteral("clerk"), *groupId, HashPassword(QStringLiteral("secret"), 1000)));

    TLoginCheck lock(schema->db(), QStringLiteral("ADMIN"));
    // Whatever is typed as the name, the locked operator's password is what counts.
    EXPECT_EQ(lock.attempt(QStringLiteral("clerk"), QStringLiteral("secret")), LoginOutcome::WrongPassword);
    // In a normal window an empty name gives EmptyName (see the second test). With a fixed name it
    // logs on.
    EXPECT_EQ(lock.attempt(QString(), QStringLiteral("407316")), LoginOutcome::LoggedOn);
    EXPECT_EQ(LoginUser.OPName, QStringLiteral("ADMIN"));

    TLoginCheck relogin(schema->db());
    EXPECT_EQ(relogin.attempt(QStringLiteral("Clerk"), QStringLiteral("secret")), LoginOutcome::LoggedOn);
    // The stored name "clerk" comes back in upper case, matching what happened for "admin".
    EXPECT_EQ(LoginUser.OPName, QStringLiteral("CLERK"));
}

// The operator's group is deleted before the login. The login still succeeds, every rights mask is
// zero, and the department list is sorted with 0 in front: {9, 1, 4} gives "0,1,4,9".
TEST_P(LoginTest, AnOperatorWithoutGroupHasNoRightsAndItsDepartmentsInAscendingOrder)
{
    OperatorStore store(schema->db());
    // Fourteen distinct non-zero masks, so any value that leaked from the deleted group would show
    // up in Powers.
    const auto groupId = store.addGroup(QStringLiteral("gone"), RightsMasks{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    ASSERT_TRUE(groupId);
    const auto opid = store.addOperator(QStringLiteral("orphan"), *groupId, HashPassword(QStringLiteral("pw"), 1000));
    ASSERT_TRUE(opid);
    ASSERT_TRUE(store.setOperatorDepts(*opid, {9, 1, 4}));
    ASSERT_TRUE(store.deleteGroup(*groupId));

    TLoginCheck check(schema->db());
    ASSERT_EQ(check.attempt(QStringLiteral("orphan"), QStringLiteral("pw")), LoginOutcome::LoggedOn);
    EXPECT_EQ(LoginUser.Powers, RightsMasks{});
    EXPECT_EQ(LoginUser.DeptList, QStringLiteral("0,1,4,9"));
}

// A missing key or an empty value both give the built-in "407316". Any other value is returned as
// it is written.
TEST(InitialPassword, ComesFromTheSettingsAndNeverEmpty)
{
    testsupport::TempProgramFolder folder;
    auto ini = std::make_unique<platform::IniFile>(folder.file(QStringLiteral("Att.ini")));
    EXPECT_EQ(InitialOperatorPassword(*ini), QStringLiteral("407316"));
    ini->writeString(QStringLiteral("System"), QStringLiteral("InitialPassword"), QString());
    EXPECT_EQ(InitialOperatorPassword(*ini), QStringLiteral("407316"));
    ini->writeString(QStringLiteral("System"), QStringLiteral("InitialPassword"), QStringLiteral("Start-2026"));
    EXPECT_EQ(InitialOperatorPassword(*ini), QStringLiteral("Start-2026"));
}

// Test names get the backend name from BackendParamName.
INSTANTIATE_TEST_SUITE_P(Backends, LoginTest, ::testing::Values(Backend::Sqlite, Backend::Postgres), testsupport::BackendParamName);

} // namespace
