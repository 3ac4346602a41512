// The own-password page through the main window, on each database and in each language: a
// change the operator makes is stored, said in the language, and the typed passwords do not stay
// on the page.

#include "core/forms/PasswordPage.h"
#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/operators/Login.h"
#include "core/settings/AttIni.h"
#include "core/startup/StartupHooks.h"
#include "support/ChildLookup.h"
#include "support/QtPrinters.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace core;
using testsupport::Backend;

// Each language comes with the exact message a successful change shows in it; the language's name
// is also written to the settings and added to the test's name.
struct PasswordTexts {
    const char *language;
    const char *changed;
};

// One instance for each pair of database and language, started through the main window already
// logged on as the administrator.
class PasswordPageTest : public testsupport::MainWindowTest,
                         public ::testing::WithParamInterface<std::tuple<Backend, PasswordTexts>> {
protected:
    // The backend is handed to the base fixture when it is constructed, before SetUp runs.
    PasswordPageTest() : MainWindowTest(std::get<0>(GetParam())) {}
    void SetUp() override
    {
        PALVENORA_REQUIRE_BACKEND(std::get<0>(GetParam()));
        MainWindowTest::SetUp();
        // The language is written before startUp, so the window and its messages come up in it.
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"),
                                  QLatin1String(std::get<1>(GetParam()).language));
        InstallLoginAndRights(*window);
        // At the start the administrator is given the password 407316 where none is set, then
        // logged on with it; it is the old password the test types.
        startupHooks().login = [] {
            // A server database made by its creation script has an administrator without password.
            ProvisionMissingPasswords(DM->ADOConnection1(), QStringLiteral("407316"));
            return logIn(QStringLiteral("407316"));
        };
        ASSERT_NO_FATAL_FAILURE(startUp());
        // Shown so that the page can be checked for visibility.
        window->show();
    }
    // Used by the start hook and by the test; true only when the login outcome is LoggedOn.
    static bool logIn(const QString &password)
    {
        return TLoginCheck(DM->ADOConnection1()).attempt(QStringLiteral("admin"), password) == LoginOutcome::LoggedOn;
    }
};

TEST_P(PasswordPageTest, AChangedPasswordIsStoredSaidAndClearedFromThePage)
{
    window->command(QStringLiteral("S_ModifyPWD"))->trigger();
    auto *page = testsupport::child<TPasswordPage>(*window, "PasswordPage");
    ASSERT_TRUE(page && page->isVisible());
    // Typed key by key, as an operator would, rather than set directly.
    QTest::keyClicks(page->OldPass, QStringLiteral("407316"));
    QTest::keyClicks(page->NewPass, QStringLiteral("N3w-Pass"));
    QTest::keyClicks(page->RePass, QStringLiteral("N3w-Pass"));
    page->Button6->click();

    // Exactly one message, and it is the one for this instance's language.
    ASSERT_EQ(ui.infoMessages(), QStringList{QString::fromUtf8(std::get<1>(GetParam()).changed)});
    for (const QLineEdit *field : {page->OldPass, page->NewPass, page->RePass})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString() << " keeps what was typed";
    // The new password logs on and the old one is refused, so the change reached the database.
    EXPECT_TRUE(logIn(QStringLiteral("N3w-Pass")));
    EXPECT_FALSE(logIn(QStringLiteral("407316")));
}

// Two databases by two languages give four instances, each named by the backend's name followed by
// the language.
INSTANTIATE_TEST_SUITE_P(DatabasesAndLanguages, PasswordPageTest,
                         ::testing::Combine(::testing::Values(Backend::Sqlite, Backend::Postgres),
                                            ::testing::Values(PasswordTexts{"English", "The password is changed!"},
                                                              PasswordTexts{"Chinese", "管理员密码修改成功！"})),
                         [](const auto &info) {
                             return testsupport::backendName(std::get<0>(info.param))
                                 + std::get<1>(info.param).language;
                         });

} // namespace
