// The main window's layout on small screens, in each shipped language, measured from the widgets
// themselves: every ribbon tab fits a 1,366-pixel screen with its group captions whole, the window
// with its status bar fits a 1024 x 600 screen, and date ranges read From, To; and, measured from
// the drawn window, every text of the home page, the ribbon's captions and the sub-tabs of the
// work area read clearly in each skin.

#include "core/database/DataModule.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/forms/Ribbon.h"
#include "core/operators/Login.h"
#include "core/operators/LoginUser.h"
#include "core/rights/HasRight.h"
#include "core/settings/AttIni.h"
#include "core/settings/BaseSet.h"
#include "core/startup/AppState.h"
#include "core/startup/StartupHooks.h"
#include "support/ChildLookup.h"
#include "support/ColourContrast.h"
#include "support/forms/MainWindowTest.h"
#include "support/forms/SettleLayouts.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace core;

// The window as the program opens it in a language: settings of an earlier run, a fresh
// database, the operator pages installed, the administrator logged on with every right.
class MainWindowLayoutTest : public ::testing::WithParamInterface<const char *>, public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        openAttIni()->writeString(QStringLiteral("System"), QStringLiteral("Language"), QLatin1String(GetParam()));
        InstallLoginAndRights(*window);
        // The administrator logs on with the initial password, as typed into the login window.
        startupHooks().login = [] {
            return TLoginCheck(DM->ADOConnection1()).attempt(QStringLiteral("admin"), QStringLiteral("407316")) == LoginOutcome::LoggedOn;
        };
        ASSERT_NO_FATAL_FAILURE(startUp());
    }

    // Shows the window as the sizing rule places it on a screen. The offscreen platform maximises
    // into a screen of its own, so the test does what a window manager does with a maximised
    // window: it gives it the available part.
    void showOn(QSize screen, const QRect &available)
    {
        window->fitToScreen(screen, available);
        ASSERT_TRUE(window->isMaximized()) << "screens up to 1,366 pixels wide maximise the window";
        window->setWindowState(Qt::WindowNoState);
        window->show();
        window->setGeometry(available);
        settle();
    }
    void showTab(int tab)
    {
        window->ribbon().setCurrentTab(tab);
        settle();
    }
    bool fits(const QRect &available) const
    {
        return window->width() <= available.width() && window->height() <= available.height();
    }
    static void settle() { testsupport::settleLayouts(); }
    // The contrast of what `w` draws as text at `place`, from the window grabbed with the text and
    // with `hidingSheet` (which makes the text transparent, so that nothing moves).
    std::optional<double> contrastAt(QWidget *w, const QRect &place, const QString &hidingSheet)
    {
        const QRect inWindow(w->mapTo(window.get(), place.topLeft()), place.size());
        const QImage shown = window->grab(inWindow).toImage();
        w->setStyleSheet(hidingSheet);
        const QImage behind = window->grab(inWindow).toImage();
        w->setStyleSheet(QString());
        return testsupport::drawnTextContrast(shown, behind);
    }
    QScrollArea *tabScroll(int tab) const
    {
        QWidget *page = window->ribbon().findChild<QWidget *>(window->ribbon().tabName(tab));
        return page ? qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget()) : nullptr;
    }
};

TEST_P(MainWindowLayoutTest, EveryRibbonTabFitsA1366PixelScreenWithItsGroupCaptionsWhole)
{
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    ASSERT_EQ(window->width(), 1366);
    TRibbon &ribbon = window->ribbon();
    for (int tab = 0; tab < ribbon.count(); ++tab) {
        showTab(tab);
        const std::string name = ribbon.tabCaption(tab).toStdString();
        QScrollArea *scroll = tabScroll(tab);
        ASSERT_NE(scroll, nullptr) << name;
        const int needed = scroll->widget()->sizeHint().width();
        EXPECT_LE(needed, scroll->viewport()->width()) << name;
        EXPECT_FALSE(testsupport::child<QScrollBar>(ribbon, "ribbonScrollBar")->isVisible()) << name;
        for (TRibbonGroup *group : ribbon.groups(tab)) {
            for (QLabel *caption : group->findChildren<QLabel *>()) {
                if (!caption->property("ribbonGroupTitle").toBool())
                    continue;
                EXPECT_GE(caption->contentsRect().width(), caption->fontMetrics().horizontalAdvance(caption->text()))
                    << name << " / " << caption->text().toStdString() << " is cut";
                EXPECT_LE(caption->mapTo(window.get(), QPoint(caption->width(), 0)).x(), window->width())
                    << name << " / " << caption->text().toStdString() << " is off the window";
            }
        }
    }
}

TEST_P(MainWindowLayoutTest, OnA1024By600ScreenTheWholeWindowWithItsStatusBarIsVisible)
{
    const struct {
        QRect available;
        const char *what;
    } screens[] = {{QRect(0, 0, 1024, 600), "the whole screen"}, {QRect(0, 0, 1024, 560), "above a 40-pixel panel"}};
    for (const auto &s : screens) {
        showOn(QSize(1024, 600), s.available);
        // The work areas differ in their smallest sizes: each tab, and the largest settings page.
        for (int tab = 0; tab < window->ribbon().count(); ++tab) {
            showTab(tab);
            const std::string where = std::string(s.what) + ", tab " + window->ribbon().tabCaption(tab).toStdString();
            EXPECT_TRUE(fits(s.available)) << where << ": " << window->width() << "x" << window->height();
            QStatusBar *status = window->statusBar();
            ASSERT_NE(status, nullptr);
            EXPECT_TRUE(status->isVisible()) << where;
            EXPECT_TRUE(window->rect().contains(status->geometry())) << where;
            // A tab too wide for the window scrolls; its captions stay whole above the scroll bar.
            QScrollArea *scroll = tabScroll(tab);
            ASSERT_NE(scroll, nullptr) << where;
            for (QLabel *caption : scroll->widget()->findChildren<QLabel *>()) {
                if (!caption->property("ribbonGroupTitle").toBool() || !caption->isVisible())
                    continue;
                EXPECT_LE(caption->mapTo(scroll->viewport(), QPoint(0, caption->height())).y(), scroll->viewport()->height())
                    << where << " / " << caption->text().toStdString() << " is cut at the bottom";
            }
            // Its bar brings the last group into view.
            auto *bar = testsupport::child<QScrollBar>(window->ribbon(), "ribbonScrollBar");
            const QList<TRibbonGroup *> groups = window->ribbon().groups(tab);
            if (bar && bar->isVisible() && !groups.isEmpty()) {
                bar->setValue(bar->maximum());
                settle();
                EXPECT_LE(groups.last()->mapTo(scroll->viewport(), QPoint(groups.last()->width(), 0)).x(), scroll->viewport()->width())
                    << where;
                bar->setValue(0);
            }
        }
        window->showPage(PageSlot::Settings, 9);
        settle();
        EXPECT_TRUE(fits(s.available)) << s.what << ", operators page: " << window->width() << "x" << window->height();
    }
}

TEST_P(MainWindowLayoutTest, EveryDateRangeReadsFromBeforeTo)
{
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    const struct {
        const char *bar;
        const char *tab;
        QDateEdit *from;
        QDateEdit *to;
    } ranges[] = {{"statistics", "dxRibbon1Tab5", window->statisticsBar().from, window->statisticsBar().to},
                  {"records", "dxRibbon1Tab4", window->recordsBar().from, window->recordsBar().to},
                  {"terminal records", "dxRibbon1Tab6", window->terminalRecordQuery().from, window->terminalRecordQuery().to}};
    for (const auto &r : ranges) {
        showTab(window->ribbon().tabIndex(QLatin1String(r.tab)));
        ASSERT_TRUE(r.from->isVisible() && r.to->isVisible()) << r.bar;
        const QPoint from = r.from->mapTo(window.get(), QPoint(0, 0));
        const QPoint to = r.to->mapTo(window.get(), QPoint(0, 0));
        // The bar reads line by line: From on a line above To, or on the same line to its left.
        EXPECT_TRUE(from.y() < to.y() || (from.y() == to.y() && from.x() < to.x()))
            << r.bar << ": From at " << from.x() << "," << from.y() << ", To at " << to.x() << "," << to.y();
    }
}

// Every text of the home page (tile captions, buttons, the last backup) in each skin, measured from
// the drawn page: the text's pixels against the pixels drawn behind it, with the text taken away.
TEST_P(MainWindowLayoutTest, EveryTextOfTheHomePageReadsClearlyOnEverySkinsBackground)
{
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    auto *label = testsupport::child<QLabel>(*window, "lbl5");
    auto *picture = testsupport::child<QWidget>(*window, "Img_back");
    ASSERT_TRUE(label && picture);
    const auto textOf = [](QWidget *w) {
        if (auto *l = qobject_cast<QLabel *>(w))
            return l->text();
        auto *b = qobject_cast<QAbstractButton *>(w);
        return b ? b->text() : QString();
    };
    const auto setTextOf = [](QWidget *w, const QString &text) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
    };
    for (const char *skin : {"Blue", "Black", "Silver"}) {
        window->ApplySkin(QLatin1String(skin));
        settle();
        ASSERT_TRUE(label->isVisible()) << skin;
        ASSERT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << skin << ": the text is cut";
        int measured = 0;
        for (QWidget *w : picture->findChildren<QWidget *>()) {
            const QString text = textOf(w);
            if (text.isEmpty() || !w->isVisible())
                continue;
            const QRect place(w->mapTo(picture, QPoint(0, 0)), w->size());
            const QImage shown = picture->grab(place).toImage();
            setTextOf(w, QString());
            const QImage behind = picture->grab(place).toImage();
            setTextOf(w, text);
            const std::optional<double> c = testsupport::drawnTextContrast(shown, behind);
            ASSERT_TRUE(c) << skin << ": " << w->objectName().toStdString() << " draws no text";
            EXPECT_GE(*c, 4.5) << skin << ": " << w->objectName().toStdString() << " \"" << text.toStdString() << "\"";
            ++measured;
        }
        EXPECT_GE(measured, 1 + 13 + 9) << skin << ": the last backup, the tiles and the buttons";
    }
}

// The ribbon's captions (its tabs, and the group captions and buttons of each tab) and the sub-tabs
// of System > Scheduling and of Statistics in each skin, measured from the drawn window as the home
// page's texts are: the text is made transparent for the second grab, so that nothing moves.
TEST_P(MainWindowLayoutTest, TheRibbonsCaptionsAndTheSubTabsReadClearlyInEverySkin)
{
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    TRibbon &ribbon = window->ribbon();
    auto *ribbonTabs = ribbon.findChild<QTabBar *>();
    auto *statistics = testsupport::child<QTabWidget>(*window, "PageControl1");
    auto *scheduling = testsupport::child<QTabWidget>(*window, "PageControl4");
    ASSERT_TRUE(ribbonTabs && statistics && scheduling);
    for (const char *skin : {"Blue", "Black", "Silver"}) {
        window->ApplySkin(QLatin1String(skin));
        settle();
        int measured = 0;
        const auto expectTabsReadable = [&](QTabBar *tabs, const char *bar) {
            ASSERT_TRUE(tabs->isVisible()) << skin << ": " << bar;
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i))
                    continue;
                const std::optional<double> c =
                    contrastAt(tabs, tabs->tabRect(i), QStringLiteral("QTabBar::tab { color: transparent; }"));
                ASSERT_TRUE(c) << skin << ": " << bar << " tab " << i << " draws no text";
                EXPECT_GE(*c, 4.5) << skin << ": " << bar << " \"" << tabs->tabText(i).toStdString() << "\""
                                   << (i == tabs->currentIndex() ? " (selected)" : "");
                ++measured;
            }
        };
        for (int tab = 0; tab < ribbon.count(); ++tab) {
            showTab(tab);
            expectTabsReadable(ribbonTabs, "ribbon");
            for (TRibbonGroup *group : ribbon.groups(tab)) {
                for (QWidget *w : group->findChildren<QWidget *>()) {
                    auto *label = qobject_cast<QLabel *>(w);
                    auto *button = qobject_cast<QToolButton *>(w);
                    const QString text = label ? label->text() : button ? button->text() : QString();
                    if (text.isEmpty() || !w->isVisible() || !w->isEnabled()
                        || w->visibleRegion().boundingRect() != w->rect())
                        continue;
                    const std::optional<double> c = contrastAt(w, w->rect(), QStringLiteral("color: transparent;"));
                    ASSERT_TRUE(c) << skin << ": " << text.toStdString() << " draws no text";
                    EXPECT_GE(*c, 4.5) << skin << ": ribbon tab " << tab << " \"" << text.toStdString() << "\"";
                    ++measured;
                }
            }
        }
        showTab(ribbon.tabIndex(QStringLiteral("dxRibbon1Tab5")));
        expectTabsReadable(statistics->tabBar(), "Statistics");
        window->showPage(PageSlot::Scheduling, 0);
        settle();
        expectTabsReadable(scheduling->tabBar(), "Scheduling");
        EXPECT_GE(measured, 7 * 7 + 4 + 3) << skin << ": the ribbon's tabs on each tab, and the sub-tabs";
    }
}

// The ribbon button of the page on show (checked, on its own backing) reads as clearly as the
// others in every skin: a settings page's and a data page's, each opened by its button.
TEST_P(MainWindowLayoutTest, TheRibbonButtonOfThePageOnShowReadsClearlyInEverySkin)
{
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    TRibbon &ribbon = window->ribbon();
    // A page's subsystem binds its button's command, which enables the button; here the frame's
    // own page switch stands in for two of them.
    const std::pair<PageSlot, QString> pages[] = {{PageSlot::Settings, settingsPageButtons()[0]},
                                                  {PageSlot::Data, dataPageButtons()[0]}};
    for (const auto &[slot, name] : pages)
        window->registerPage({slot, 0, nullptr, {}, {{name, [this, slot = slot] { window->showPage(slot, 0); }}}});
    const auto buttonOf = [&ribbon](const QAction *command, int *tab) -> QToolButton * {
        for (*tab = 0; *tab < ribbon.count(); ++*tab)
            for (TRibbonGroup *group : ribbon.groups(*tab))
                for (QToolButton *button : group->findChildren<QToolButton *>())
                    if (button->defaultAction() == command)
                        return button;
        return nullptr;
    };
    for (const char *skin : {"Blue", "Black", "Silver"}) {
        window->ApplySkin(QLatin1String(skin));
        settle();
        for (const auto &[slot, name] : pages) {
            QAction *command = window->command(name);
            int tab = 0;
            QToolButton *button = buttonOf(command, &tab);
            ASSERT_TRUE(button) << name.toStdString();
            showTab(tab);
            command->trigger();
            settle();
            ASSERT_TRUE(button->isChecked() && button->isEnabled() && button->isVisible()) << name.toStdString();
            const std::optional<double> c = contrastAt(button, button->rect(), QStringLiteral("color: transparent;"));
            ASSERT_TRUE(c) << skin << ": " << button->text().toStdString() << " draws no text";
            EXPECT_GE(*c, 4.5) << skin << ": \"" << button->text().toStdString() << "\", the page on show";
        }
    }
}

TEST_P(MainWindowLayoutTest, EveryListOfTheOperatorsPageHasACaptionInTheLanguage)
{
    const bool english = QLatin1String(GetParam()) == QLatin1String("English");
    const struct {
        const char *list;
        const char *english;
        const char *chinese;
    } lists[] = {{"L_Group", "Operator groups", "操作员组"},
                 {"ScrollBox1", "Rights of the group", "组权限"},
                 {"L_User", "Operators of the group", "操作员"},
                 {"cxTreeView5", "Departments of the operator", "管理部门"},
                 {"cxListView2", "Terminals of the operator", "管理终端"}};
    showOn(QSize(1366, 768), QRect(0, 0, 1366, 728));
    window->command(QStringLiteral("S_ManagerUser"))->trigger();
    settle();
    for (const auto &l : lists) {
        auto *list = testsupport::child<QWidget>(*window, l.list);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible()) << l.list;
        QWidget *box = list->parentWidget();
        while (box && !qobject_cast<QGroupBox *>(box))
            box = box->parentWidget();
        ASSERT_NE(box, nullptr) << l.list << " has no caption";
        EXPECT_EQ(static_cast<QGroupBox *>(box)->title(), QString::fromUtf8(english ? l.english : l.chinese)) << l.list;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowLayoutTest, ::testing::Values("English", "Chinese"));

} // namespace
