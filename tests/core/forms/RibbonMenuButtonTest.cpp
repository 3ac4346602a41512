// The ribbon's drop-down command (Reports) in the main window offscreen: its menu opens from the
// keyboard and from an accessibility tool's action, as it does from a mouse click.

#include "core/forms/FrmMain.h"
#include "support/TempProgramFolder.h"
#include "support/forms/ProgramState.h"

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

class RibbonMenuButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::resetProgramState();
        window = std::make_unique<TFrmMain>();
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
        bool shown = false;
        auto *poll = new QTimer;
        poll->setInterval(10);
        int rounds = 0;
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (menu->isVisible() || ++rounds > 100) {
                shown = menu->isVisible();
                menu->close();
                poll->stop();
            }
        });
        poll->start();
        open();
        while (poll->isActive()) // a menu opened by a queued call runs its loop from here
            QTest::qWait(10);
        delete poll;
        return shown;
    }

    testsupport::TempProgramFolder folder;
    std::unique_ptr<TFrmMain> window;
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
