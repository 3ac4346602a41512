// The operators page offscreen on a real database: it opens on the first group with its rights
// and operators, group boxes pass their state to their items (not while inverting), and a group
// and an operator made on the page can log on. Its department tree comes from the personnel part
// (tests/personnel/forms/OperatorsPageDepartmentsTest); here the page has none.

#include "core/forms/OperatorsPage.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/operators/RightsTable.h"
#include "core/startup/AppState.h"
#include "support/QtPrinters.h"
#include "support/SchemaDatabase.h"
#include "support/ScriptedOperatorUi.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using namespace core;

TEST(OperatorsPage, GroupsAndOperatorsMadeOnThePageCanLogOn)
{
    setCurrentLanguage(QString());
    testsupport::SchemaDatabase schema(testsupport::Backend::Sqlite);
    ASSERT_TRUE(schema.ok()) << schema.error().toStdString();
    testsupport::ScriptedOperatorUi ui;
    ProvisionMissingPasswords(schema.db(), QStringLiteral("407316"));
    TLoginCheck login(schema.db());
    ASSERT_EQ(login.attempt(QStringLiteral("admin"), QStringLiteral("407316")), LoginOutcome::LoggedOn);

    TOperatorsPage page;
    page.load(schema.db(), QStringLiteral("Init-9"));
    EXPECT_EQ(page.departments(), nullptr);
    ASSERT_EQ(page.L_Group->count(), 1);
    EXPECT_EQ(page.L_Group->currentItem()->text(), QStringLiteral("admin"));
    EXPECT_EQ(page.L_User->count(), 1);
    EXPECT_EQ(page.checkedBoxes().size(), int(rightsCheckBoxes().size()));
    EXPECT_TRUE(page.Button40->text().endsWith(QStringLiteral("(Init-9)")));

    // A group box takes its items along; inverting does not.
    page.Button33Click();
    EXPECT_TRUE(page.checkedBoxes().isEmpty());
    page.powerBoxes[QStringLiteral("C_Power14")]->click();
    EXPECT_EQ(page.checkedBoxes().size(), 6);
    page.powerBoxes[QStringLiteral("C_Power14_2")]->click();
    page.Button33Click();
    EXPECT_EQ(page.checkedBoxes().size(), int(rightsCheckBoxes().size()) - 5);
    page.Button33Click();

    page.E_Group->setText(QStringLiteral("help desk"));
    page.Button30->click();
    ASSERT_EQ(page.L_Group->count(), 2);
    EXPECT_EQ(page.L_Group->currentItem()->text(), QStringLiteral("help desk"));
    EXPECT_EQ(page.L_User->count(), 0);

    page.E_User3->setText(QStringLiteral("Hanna"));
    page.Button35->click();
    ASSERT_EQ(page.L_User->count(), 1);
    EXPECT_EQ(page.L_User->currentItem()->text(), QStringLiteral("Hanna"));

    TLoginCheck hanna(schema.db());
    ASSERT_EQ(hanna.attempt(QStringLiteral("HANNA"), QStringLiteral("Init-9")), LoginOutcome::LoggedOn);
    RightsMasks expected{};
    expected[13] = 1 | 2 | 8 | 16 | 32; // help without bit 2
    EXPECT_EQ(LoginUser.Powers, expected);
    EXPECT_TRUE(ui.infoMessages().isEmpty());
}

} // namespace
