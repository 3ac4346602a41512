// No silent command: on an empty database with nothing selected, every enabled ribbon command
// clicked through the frame, and every enabled item of the personnel and terminal-list pop-up
// menus, answers the operator: a page, a window (dialog, menu, progress) or a message through the
// operator interface. A command that refills a grid counts as an answer. Commands still silent on
// this branch are listed below with the reason; one that answers now fails until it is taken off.

#include "WiredProgram.h"

#include "core/dialogs/OperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/Ribbon.h"
#include "core/shutdown/ClosingFlag.h"
#include "support/QtPrinters.h"
#include "support/forms/WindowSweeper.h"
#include "support/forms/openers/ScreenOpeners.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTextBrowser>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace testsupport::screen;

// Still silent on this branch; the coordinator takes an entry off when its mend lands.
// Commands still silent, each with why; empty when every command answers. A command on it that
// answers fails the check too, so that the list only shrinks.
const std::map<QString, const char *> kExpectedSilent = {};

// Commands that end the session or the program, each driven alone with Cancel.
const QStringList kEndingCommands = {QStringLiteral("S_Exit"), QStringLiteral("S_Lock"), QStringLiteral("S_ReLoad"),
                                     QStringLiteral("S_RestoreFromDB")};

const QStringList kRibbonGroups = {
    QStringLiteral("dxBarManager1Bar4"),  QStringLiteral("dxBarManager1Bar1"),  QStringLiteral("dxBarManager1Bar12"),
    QStringLiteral("dxBarManager1Bar7"),  QStringLiteral("dxBarManager1Bar8"),  QStringLiteral("dxBarManager1Bar17"),
    QStringLiteral("dxBarManager1Bar18"), QStringLiteral("dxBarManager1Bar5"),  QStringLiteral("dxBarManager1Bar13"),
    QStringLiteral("dxBarManager1Bar9"),  QStringLiteral("dxBarManager1Bar10"), QStringLiteral("dxBarManager1Bar15"),
    QStringLiteral("dxBarManager1Bar14"), QStringLiteral("dxBarManager1Bar20"), QStringLiteral("dxBarManager1Bar21"),
};

// What the main window shows: its visible widgets and the columns its visible views show.
QString shownPages(core::TFrmMain &window)
{
    QStringList shown;
    for (QWidget *w : window.findChildren<QWidget *>())
        if (w->isVisible())
            shown << w->objectName();
    for (auto *browser : window.findChildren<QTextBrowser *>()) // a help page shows another document
        if (browser->isVisible())
            shown << browser->source().toString();
    for (auto *header : window.findChildren<QHeaderView *>())
        if (header->isVisible())
            shown << QString::number(header->count() - header->hiddenSectionCount());
    return shown.join(QLatin1Char(','));
}

// Watches one click: windows, messages, progress, a page or a refilled grid.
class AnswerWatch {
public:
    explicit AnswerWatch(apptest::WiredProgram &program) : m_program(program) {}

    // What the click answered; empty when it said nothing.
    QString click(const std::function<void()> &action)
    {
        testsupport::ScriptedOperatorUi &ui = m_program.ui();
        ui.cancelUnscripted();
        ui.progressShown = false;
        const size_t messages = ui.infos().size() + ui.questions().size();
        const QString pages = shownPages(m_program.window());
        int refills = 0;
        QList<QMetaObject::Connection> connections;
        for (auto *view : m_program.window().findChildren<QAbstractItemView *>())
            if (view->isVisible() && view->model())
                connections << QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, [&refills] { ++refills; });
        WindowSweeper sweeper([](QWidget *) {});
        const QStringList windows = sweeper.run(action);
        for (const auto &c : connections)
            QObject::disconnect(c);

        QStringList answers;
        if (!windows.isEmpty())
            answers << QStringLiteral("window ") + windows.join(QLatin1Char('+'));
        if (ui.infos().size() + ui.questions().size() > messages)
            answers << QStringLiteral("message");
        if (ui.progressShown)
            answers << QStringLiteral("progress");
        if (shownPages(m_program.window()) != pages)
            answers << QStringLiteral("page");
        if (refills > 0)
            answers << QStringLiteral("grid");
        return answers.join(QStringLiteral(", "));
    }

private:
    apptest::WiredProgram &m_program;
};

struct Clicked {
    QString name;
    QString answer;
};

std::vector<Clicked> clickEverything(apptest::WiredProgram &program)
{
    AnswerWatch watch(program);
    core::TFrmMain &window = program.window();
    std::vector<Clicked> clicked;
    for (const QString &group : kRibbonGroups) {
        window.ribbon().setCurrentTab(ribbonTabOf(window, group)); // its buttons shown, as for a click
        for (QAction *action : ribbonCommands(window, {group})) {
            if (kEndingCommands.contains(action->objectName()) || !action->isEnabled())
                continue;
            QString answer = watch.click([&window, action] { clickCommand(window, action); });
            // Add terminal shows its panel, which the terminal tab shows already.
            if (answer.isEmpty() && action->objectName() == QLatin1String("S_AddC")
                && window.terminalListPanel().addTerminalArea->isVisible())
                answer = QStringLiteral("the add-terminal panel");
            clicked.push_back({action->objectName(), answer});
        }
    }
    // Each pop-up menu on its tab, where its list is shown.
    for (const auto &[menuName, group] : {std::pair{"dxPopupMenu3", "dxBarManager1Bar7"}, std::pair{"dxPopupMenu1", "dxBarManager1Bar17"}}) {
        window.ribbon().setCurrentTab(ribbonTabOf(window, QLatin1String(group)));
        auto *menu = window.findChild<QMenu *>(QLatin1String(menuName));
        EXPECT_NE(menu, nullptr) << menuName;
        for (QAction *item : menuItems(menu))
            if (item->isEnabled())
                clicked.push_back({QLatin1String(menuName) + QLatin1Char('/') + item->objectName(),
                                   watch.click([item] { item->trigger(); })});
    }
    return clicked;
}

// The expected-silent entry of a clicked name (a menu item by its command's name).
const char *expectedSilent(const QString &name)
{
    const auto it = kExpectedSilent.find(name.section(QLatin1Char('/'), -1));
    return it == kExpectedSilent.end() ? nullptr : it->second;
}

TEST(NoSilentCommand, EveryEnabledCommandAnswersOnAnEmptyDatabase)
{
    apptest::WiredProgram program;
    ASSERT_TRUE(program.start());
    QStringList silent, answeringNow;
    for (const Clicked &c : clickEverything(program)) {
        std::printf("  %-34s %s\n", qPrintable(c.name), c.answer.isEmpty() ? "SILENT" : qPrintable(c.answer));
        if (c.answer.isEmpty() && !expectedSilent(c.name))
            silent << c.name;
        if (!c.answer.isEmpty() && expectedSilent(c.name))
            answeringNow << c.name;
    }
    EXPECT_TRUE(silent.isEmpty()) << "silent commands: " << qPrintable(silent.join(QStringLiteral(", ")));
    EXPECT_TRUE(answeringNow.isEmpty()) << "these answer now, take them off the expected-silent list: "
                                        << qPrintable(answeringNow.join(QStringLiteral(", ")));
}

class EndingCommand : public ::testing::TestWithParam<QString> {};

// Lock and log on again show the login (left with Cancel: the session ends), exit asks, restore
// asks for the file.
TEST_P(EndingCommand, AnswersAndIsLeftWithCancel)
{
    apptest::WiredProgram program;
    ASSERT_TRUE(program.start());
    AnswerWatch watch(program);
    QAction *action = program.window().command(GetParam());
    ASSERT_TRUE(action->isEnabled());
    const QString answer = watch.click([&] { clickCommand(program.window(), action); });
    EXPECT_FALSE(answer.isEmpty()) << qPrintable(GetParam()) << " is silent";
    core::Closing = false; // a session ended by Cancel
}

INSTANTIATE_TEST_SUITE_P(Program, EndingCommand, ::testing::ValuesIn(std::vector<QString>(kEndingCommands.begin(), kEndingCommands.end())),
                         [](const auto &info) { return info.param.toStdString(); });

// The check itself: a command that does nothing is found silent, one that says something is not.
TEST(NoSilentCommand, FindsAPlantedSilentCommand)
{
    apptest::WiredProgram program;
    ASSERT_TRUE(program.start());
    AnswerWatch watch(program);
    EXPECT_EQ(watch.click([] {}), QString());
    EXPECT_EQ(watch.click([] { core::operatorUi()->infoBox(QStringLiteral("c"), QStringLiteral("m"), 0); }),
              QStringLiteral("message"));
}

} // namespace
