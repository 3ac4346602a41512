// The main window as a host: a subsystem places a page and binds its commands in one call, and a
// command name the ribbon lacks fails loudly instead of leaving a dead button.

#include "core/forms/FrmMain.h"
#include "core/rights/HasRight.h"
#include "core/startup/StartupHooks.h"
#include "support/forms/MainWindowTest.h"

#include <QAction>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using namespace core;

using FrameHostTest = testsupport::MainWindowTest;

TEST_F(FrameHostTest, OneCallPlacesThePageBindsItsCommandsAndLoadsItWhenShown)
{
    // Created without a parent. registerPage is expected to reparent it into the slot's page.
    auto *page = new QLabel(QStringLiteral("holidays"));
    int loaded = 0, opened = 0;
    MainFrame &frame = *window;
    // Slot Settings, index 6, the page, its load callback, and one command binding that shows the
    // page.
    frame.registerPage({PageSlot::Settings, 6, page, [&] { ++loaded; },
                        {{QStringLiteral("S_Holiday"), [&] { ++opened; frame.showPage(PageSlot::Settings, 6); }}}});

    EXPECT_TRUE(frame.page(PageSlot::Settings, 6)->isAncestorOf(page));
    QAction *command = frame.command(QStringLiteral("S_Holiday"));
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(opened, 1);
    // Showing the page through the command runs its load callback exactly once.
    EXPECT_EQ(loaded, 1);
    // The command is checked while its page is the one shown.
    EXPECT_TRUE(command->isChecked());
}

TEST_F(FrameHostTest, EverySlotHasItsPagesAndOnlyThose)
{
    const struct {
        PageSlot slot;
        int pages;
        const char *first;
    } pageSlots[] = {{PageSlot::Settings, 13, "TabSheet6"},
                 {PageSlot::Data, 7, "TabSheet20"},
                 {PageSlot::Results, 5, "TabSheet1"},
                 {PageSlot::Scheduling, 3, "TabSheet27"}};
    for (const auto &s : pageSlots) {
        EXPECT_EQ(window->page(s.slot, 0)->objectName(), QLatin1String(s.first));
        EXPECT_NE(window->page(s.slot, s.pages - 1), nullptr);
        // An index equal to the count returns null rather than failing.
        EXPECT_EQ(window->page(s.slot, s.pages), nullptr);
    }
    // Registering one past the last Data page throws out_of_range.
    EXPECT_THROW(window->registerPage({PageSlot::Data, 7, nullptr, {}, {}}), std::out_of_range);
}

TEST_F(FrameHostTest, AnUnknownCommandNameBindsAndPlacesNothing)
{
    auto *page = new QLabel;
    bool ran = false;
    // S_Leave exists and S_Leeve does not. The whole registration fails, so neither name is bound.
    EXPECT_THROW(window->registerPage({PageSlot::Data,
                                       0,
                                       page,
                                       {},
                                       {{QStringLiteral("S_Leave"), [&] { ran = true; }},
                                        {QStringLiteral("S_Leeve"), [&] { ran = true; }}}}),
                 UnknownCommand);
    EXPECT_FALSE(window->command(QStringLiteral("S_Leave"))->isEnabled())
        << "the good name of the call stays unbound too";
    // Nothing placed the page on failure, so it has no parent and the test must delete it.
    EXPECT_EQ(page->parent(), nullptr);
    delete page;

    EXPECT_THROW(window->bindCommand(QStringLiteral("S_Nothing"), [] {}), UnknownCommand);
    // Looking up an unknown name throws as well, while hasCommand answers false without throwing.
    EXPECT_THROW(window->command(QStringLiteral("S_Nothing")), UnknownCommand);
    EXPECT_FALSE(window->hasCommand(QStringLiteral("S_Nothing")));
    EXPECT_FALSE(ran);
}

TEST_F(FrameHostTest, AGovernedCommandAsksForTheRightAFreeOneDoesNot)
{
    // The rights check refuses every right, so any command that asks for one does nothing.
    setRightsCheck([](const QString &) { return false; });
    int governed = 0, free = 0;
    // S_ForgetAtt is marked Free, so it skips the rights check. S_Leave takes the default and is
    // checked.
    window->bindCommands({{QStringLiteral("S_Leave"), [&] { ++governed; }},
                          {QStringLiteral("S_ForgetAtt"), [&] { ++free; }, CommandRight::Free}});
    window->command(QStringLiteral("S_Leave"))->trigger();
    window->command(QStringLiteral("S_ForgetAtt"))->trigger();
    EXPECT_EQ(governed, 0);
    EXPECT_EQ(free, 1);
}

} // namespace
