// The ribbon's drop-down command (Reports) in the main window offscreen: its menu opens from the
// keyboard and from an accessibility tool's action, as it does from a mouse click.

#include "core/forms/FrmMain.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/WhenShown.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using namespace core;

class RibbonMenuButtonTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window->bindCommand(QStringLiteral("S_Report"), [] {});
        window->show();
        menu = window->command(QStringLiteral("S_Report"))->menu();
        ASSERT_NE(menu, nullptr);
        for (auto *candidate : window->findChildren<QToolButton *>())
            if (candidate->defaultAction() == window->command(QStringLiteral("S_Report")))
                button = candidate;
        ASSERT_NE(button, nullptr);
    }
    // Runs `open`; true when the menu was shown by it (the menu is closed again).
    bool opensTheMenu(const std::function<void()> &open)
    {
        const auto shown = testsupport::whenShown<QMenu>(
            [this](QMenu *shownMenu) {
                EXPECT_EQ(shownMenu, menu);
                shownMenu->close();
            },
            1000);
        open();
        return QTest::qWaitFor([&] { return *shown; }, 2000); // a menu opened by a queued call runs its loop from here
    }

    QMenu *menu = nullptr;
    QToolButton *button = nullptr;
};

TEST_F(RibbonMenuButtonTest, TheKeyboardOpensTheMenu)
{
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    button->setFocus();
    EXPECT_TRUE(opensTheMenu([this] { QTest::keyClick(button, Qt::Key_Space); }));
}

TEST_F(RibbonMenuButtonTest, AnAccessibilityToolPressesItAndTheMenuOpens)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(accessible->state().hasPopup);
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty());
    const QStringList names = actions->actionNames();
    ASSERT_TRUE(names.contains(QAccessibleActionInterface::pressAction())) << names.join(',').toStdString();
    ASSERT_TRUE(names.contains(QAccessibleActionInterface::showMenuAction())) << names.join(',').toStdString();
    for (const QString &name : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()})
        EXPECT_TRUE(opensTheMenu([&] { actions->doAction(name); })) << name.toStdString();

    // A disabled command offers nothing.
    window->command(QStringLiteral("S_Report"))->setEnabled(false);
    EXPECT_TRUE(actions->actionNames().isEmpty());
}

} // namespace
