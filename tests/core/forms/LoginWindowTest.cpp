// The login window and the lock and re-login paths through the real main window offscreen: the
// start-up asks for a login, the lock keeps the operator and hides the window (also from the
// tray), a re-login lets another operator in with that operator's rights, and nobody logging on
// ends the program.

#include "core/database/DataModule.h"
#include "core/forms/FrmLogin.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/forms/Ribbon.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/LoginUser.h"
#include "core/operators/OperatorStore.h"
#include "core/rights/HasRight.h"
#include "core/security/PasswordHash.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace core;

TFrmLogin *openLoginWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *login = qobject_cast<TFrmLogin *>(w); login && login->isVisible())
            return login;
    return nullptr;
}

class LoginWindowTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        InstallLoginAndRights(*window);
    }

    // What the operator does in the next login window: each step types a name (unless null) and a
    // password and presses Enter, or, with a null password, presses Escape. `during` runs first,
    // while the window is open.
    struct Step {
        const char *name;
        const char *password;
    };
    void whenLoginOpens(const std::vector<Step> &steps, const std::function<void()> &during = {})
    {
        // The start-up pumps events before it opens the login.
        testsupport::whenShown<TFrmLogin>([this, steps, during](TFrmLogin *login) {
            shownName = login->U_Name->text();
            nameEnabled = login->U_Name->isEnabled();
            if (during)
                during();
            for (const Step &step : steps) {
                if (!openLoginWindow())
                    return;
                if (!step.password) {
                    QTest::keyClick(login->U_Pass, Qt::Key_Escape);
                    continue;
                }
                if (step.name) {
                    login->U_Name->setText(QLatin1String(step.name));
                    QTest::keyClick(login->U_Name, Qt::Key_Return);
                }
                EXPECT_TRUE(login->U_Pass->hasFocus() || !login->isActiveWindow());
                login->U_Pass->setText(QLatin1String(step.password));
                QTest::keyClick(login->U_Pass, Qt::Key_Return);
                EXPECT_TRUE(login->U_Pass->text().isEmpty()); // not kept
            }
        });
    }

    void addClerk()
    {
        OperatorStore store(DM->ADOConnection1());
        RightsMasks masks{};
        masks[12] = 1 | 32; // the data toolbar with the backup only
        const auto group = store.addGroup(QStringLiteral("clerks"), masks);
        ASSERT_TRUE(group);
        ASSERT_TRUE(store.addOperator(QStringLiteral("clerk"), *group, HashPassword(QStringLiteral("c-pass"), 1000)));
    }

    QString shownName;
    bool nameEnabled = true;
};

TEST_F(LoginWindowTest, TheStartUpAsksForALoginAndTheLockKeepsTheOperator)
{
    whenLoginOpens({{nullptr, "wrong"}, {nullptr, "407316"}});
    ASSERT_NO_FATAL_FAILURE(startUp());
    EXPECT_EQ(shownName, QStringLiteral("ADMIN")); // the last logged-on name
    EXPECT_TRUE(MainState.LoggedOn);
    EXPECT_FALSE(MainState.ProvisionalLogin);
    EXPECT_EQ(LoginUser.OPName, QStringLiteral("ADMIN"));
    EXPECT_EQ(ui.infoMessages(), QStringList{QStringLiteral("管理员密码输入错误，还有 2 次机会，\r\n请重新输入您的密码！")});

    window->show();
    EXPECT_TRUE(window->command(QStringLiteral("S_DeleteDB"))->isVisible());

    // Locked: the window is hidden, the tray cannot bring it back, only ADMIN's password opens it.
    bool visibleWhileLocked = true;
    whenLoginOpens({{nullptr, "407316"}}, [&] {
        window->Show1Click();
        visibleWhileLocked = window->isVisible();
    });
    window->command(QStringLiteral("S_Lock"))->trigger();
    EXPECT_FALSE(visibleWhileLocked);
    EXPECT_EQ(shownName, QStringLiteral("ADMIN"));
    EXPECT_FALSE(nameEnabled);
    EXPECT_TRUE(MainState.ReloginMode);
    EXPECT_TRUE(MainState.LoggedOn);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(Closing);
}

// A wrong password counts down the attempts left in words that read right for any number.
TEST_F(LoginWindowTest, AWrongPasswordSaysHowManyAttemptsAreLeft)
{
    openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QStringLiteral("English"));
    whenLoginOpens({{nullptr, "wrong"}, {nullptr, "wrong again"}, {nullptr, "407316"}});
    ASSERT_NO_FATAL_FAILURE(startUp());
    EXPECT_TRUE(MainState.LoggedOn);
    EXPECT_EQ(ui.infoMessages(), (QStringList{QStringLiteral("The password is wrong (attempts left: 2).\r\nPlease enter your password again!"),
                                              QStringLiteral("The password is wrong (attempts left: 1).\r\nPlease enter your password again!")}));
    setCurrentLanguage(QString());
}

TEST_F(LoginWindowTest, AReloginLetsAnotherOperatorInWithOnlyItsGroupsRights)
{
    whenLoginOpens({{"admin", "407316"}});
    ASSERT_NO_FATAL_FAILURE(startUp());
    window->show();
    addClerk();

    whenLoginOpens({{"CLERK", "c-pass"}});
    window->command(QStringLiteral("S_ReLoad"))->trigger();
    EXPECT_TRUE(shownName.isEmpty()); // no prefilled name after a lock or re-login
    EXPECT_TRUE(nameEnabled);
    EXPECT_EQ(LoginUser.OPName, QStringLiteral("CLERK"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->command(QStringLiteral("S_BackupToDB"))->isVisible());
    EXPECT_FALSE(window->command(QStringLiteral("S_DeleteDB"))->isVisible());
    EXPECT_FALSE(window->ribbon().group(QStringLiteral("dxBarManager1Bar4"))->isVisibleTo(window.get()));
    EXPECT_FALSE(HasRight(QStringLiteral("S_ManagerUser")));
    EXPECT_TRUE(HasRight(QStringLiteral("S_BackupToDB")));
}

TEST_F(LoginWindowTest, NobodyLoggingOnEndsTheProgram)
{
    whenLoginOpens({{nullptr, nullptr}}); // Escape
    EXPECT_EQ(window->FormCreate(), std::optional<int>(0));
    EXPECT_FALSE(MainState.LoggedOn);

    reopen();
    InstallLoginAndRights(*window);
    whenLoginOpens({{"admin", "407316"}});
    ASSERT_NO_FATAL_FAILURE(startUp());
    window->show();
    // Three wrong passwords on the lock screen end the program.
    whenLoginOpens({{nullptr, "a"}, {nullptr, "b"}, {nullptr, "c"}});
    window->command(QStringLiteral("S_Lock"))->trigger();
    EXPECT_FALSE(MainState.LoggedOn);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->trayIcon()->isVisible());
    EXPECT_TRUE(Closing);
    EXPECT_EQ(ui.infoMessages().last(), QStringLiteral("管理员密码输入错误，系统终止运行！"));
}

} // namespace
