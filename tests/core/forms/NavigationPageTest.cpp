// The navigation page and its small neighbours: the nine-patch arrows (pure band geometry and the
// control), the tiles' rights and targets, the column arithmetic of a resize, the help page with
// its English fallback, the about box's year and the column chooser.

#include "core/forms/NavigationPage.h"
#include "core/forms/FrmAbout.h"
#include "core/forms/FrmMain.h"
#include "core/forms/FrmSelColumns.h"
#include "core/forms/GlfStretch.h"
#include "core/forms/Ribbon.h"
#include "core/forms/RibbonRights.h"
#include "core/forms/StretchedImage.h"
#include "core/help/HelpPages.h"
#include "core/language/LanguageTexts.h"
#include "core/operators/RightsTable.h"
#include "core/rights/HasRight.h"
#include "core/startup/StartupHooks.h"
#include "platform/Clock.h"
#include "platform/StretchBands.h"
#include "support/ChildLookup.h"
#include "support/QtPrinters.h"
#include "support/ScriptedOperatorUi.h"
#include "support/TempProgramFolder.h"
#include "support/forms/MainWindowTest.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace core;
using platform::BandCopy;

// Each test here builds its expectations from the code under test or from the real main window,
// never from fixed pictures. The stretch and column cases are pure arithmetic and need no window.
// The navigation tests run on the window that MainWindowTest opens, with its ribbon as the source
// of rights and targets. Each operator's rights are worked out from masks laid over the ribbon's
// layout and handed to the tiles through their `allowed` function. The help, about and
// column-chooser tests each make their own program folder and leave the window out.
TEST(StretchBands, MarginsKeepTheirSizeAndOnlyTheMiddleStretches)
{
    // Each case lists the copies in the order they are drawn, as pairs of a source rectangle and a
    // target rectangle.
    const struct {
        const char *name;
        QSize source, target;
        QMargins margins;
        std::vector<BandCopy> pieces;
    } cases[] = {
        {"no margins: the whole picture stretched", {70, 24}, {300, 40}, {}, {{{0, 0, 70, 24}, {0, 0, 300, 40}}}},
        {"a horizontal arrow grows from 70 to 300",
         {70, 24},
         {300, 24},
         {20, 0, 20, 0},
         {{{0, 0, 20, 24}, {0, 0, 20, 24}}, {{20, 0, 30, 24}, {20, 0, 260, 24}}, {{50, 0, 20, 24}, {280, 0, 20, 24}}}},
        {"its height follows the control",
         {70, 24},
         {100, 48},
         {20, 0, 20, 0},
         {{{0, 0, 20, 24}, {0, 0, 20, 48}}, {{20, 0, 30, 24}, {20, 0, 60, 48}}, {{50, 0, 20, 24}, {80, 0, 20, 48}}}},
        {"a vertical arrow", {24, 70}, {24, 40}, {0, 20, 0, 20}, {{{0, 0, 24, 20}, {0, 0, 24, 20}}, {{0, 50, 24, 20}, {0, 20, 24, 20}}}},
        {"margins beyond the picture overlap, the later band on top",
         {30, 10},
         {30, 10},
         {20, 0, 20, 0},
         {{{0, 0, 20, 10}, {0, 0, 20, 10}}, {{10, 0, 20, 10}, {10, 0, 20, 10}}}},
    };
    // With margins of 20 and 20, a 70-wide source has the bands 0–20, 20–50 and 50–70. At width
    // 300 the middle takes 300 − 40 = 260, so the right band lands at 280. The vertical case has
    // 40 − 20 − 20 = 0 left for its middle, so only the two end pieces come back. The overlap case
    // has no middle at all.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = platform::stretchBands(c.source, c.target, c.margins);
        // Comparing the counts first keeps the loop from indexing past the shorter list.
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].source, c.pieces[i].source) << i;
            EXPECT_EQ(pieces[i].target, c.pieces[i].target) << i;
        }
    }
}

// A picture whose 20-pixel ends are red and green around a blue middle.
QPixmap threeColourArrow()
{
    // Rows 0–3 and 20–23 stay transparent, so a pixel there can show whether the stretch keeps the
    // alpha.
    QImage image(70, 24, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 4, 20, 16, Qt::red);
    p.fillRect(20, 4, 30, 16, Qt::blue);
    p.fillRect(50, 4, 20, 16, Qt::green);
    return QPixmap::fromImage(image);
}

// The control takes its size from the picture, and the margins are set before the resize that
// stretches it.
TEST(GlfStretch, APictureSizesTheControlAndTheEndsKeepTwentyPixels)
{
    TglfStretch arrow;
    arrow.setGglfimg(threeColourArrow());
    EXPECT_EQ(arrow.size(), QSize(70, 24));
    arrow.setGimgLeft(20);
    arrow.setGimgRight(20);
    // Under these margins the 300-wide control should be red over 0–19, blue over 20–279 and green
    // over 280–299. The checks below probe both edges of each band.
    arrow.resize(300, 24);
    const QImage shown = arrow.rendered();
    const auto colour = [&](int x, int y) { return QColor(shown.pixel(x, y)); };
    EXPECT_EQ(colour(0, 12), QColor(Qt::red));
    EXPECT_EQ(colour(19, 12), QColor(Qt::red));
    EXPECT_EQ(colour(20, 12), QColor(Qt::blue));
    EXPECT_EQ(colour(279, 12), QColor(Qt::blue));
    EXPECT_EQ(colour(280, 12), QColor(Qt::green));
    EXPECT_EQ(colour(299, 12), QColor(Qt::green));
    // Row 1 lies inside the transparent strip of the source picture.
    EXPECT_EQ(qAlpha(shown.pixel(150, 1)), 0) << "transparent parts stay transparent";
}

TEST(NavigationColumns, TheThreeColumnsSpreadWithThePage)
{
    const struct {
        int width, first, second, third;
    } cases[] = {{950, 70, 270, 470}, {1900, 140, 540, 940}, {1000, 74, 284, 495}, {475, 35, 135, 235}, {800, 59, 227, 396}, {0, 0, 0, 0}};
    for (const auto &c : cases) {
        const NavigationColumns columns = navigationColumns(c.width);
        EXPECT_EQ(columns.column1, c.first) << c.width;
        EXPECT_EQ(columns.column2, c.second) << c.width;
        EXPECT_EQ(columns.column3, c.third) << c.width;
    }
}

// All sixteen bits are set, so every item under that mask is granted.
constexpr int kAll = 65535;
// Fourteen masks, with entries 2, 10 and 11 left at zero.
const RightsMasks kAdminGroup = {kAll, kAll, 0, kAll, kAll, kAll, kAll, kAll, kAll, kAll, 0, 0, kAll, kAll};

class NavigationTest : public testsupport::MainWindowTest {
protected:
    // The rights of an operator with these masks over the real ribbon.
    std::function<bool(const QString &)> rightsOf(const RightsMasks &masks)
    {
        // The masks and the ribbon layout are captured by value, so the function still works after
        // the test's own masks change.
        return [masks, layout = ribbonLayoutOf(window->ribbon())](const QString &name) {
            return CommandAllowed(masks, QStringLiteral("CLERK"), layout, name);
        };
    }
    TNavigationTiles *tiles() { return window->findChild<TNavigationTiles *>(QStringLiteral("NavigationTiles")); }
};

TEST_F(NavigationTest, EveryTileAndButtonLeadsToARibbonItemOfItsTab)
{
    const RibbonLayout layout = ribbonLayoutOf(window->ribbon());
    // The test depends on this count: the rights test below expects exactly 22 refusals when no
    // rights are given.
    ASSERT_EQ(navigationTargets().size(), 22u);
    for (const NavigationTarget &target : navigationTargets()) {
        SCOPED_TRACE(target.control.toStdString());
        EXPECT_NE(window->findChild<QWidget *>(target.control), nullptr);
        const auto tab = std::find_if(layout.begin(), layout.end(), [&](const RibbonTabLayout &t) { return t.name == target.tab; });
        ASSERT_NE(tab, layout.end());
        // A target with no item only switches the tab, so there is no ribbon item to look for.
        if (target.item.isEmpty())
            continue;
        bool onTab = false;
        for (const auto &group : tab->groups)
            onTab = onTab || group.items.contains(target.item);
        EXPECT_TRUE(onTab) << target.item.toStdString();
    }
}

TEST_F(NavigationTest, TheRightsDecideWhichTilesLead)
{
    RightsMasks noStatisticsTab = kAdminGroup;
    // This keeps bit 1 of mask 7 and clears every other bit in it.
    noStatisticsTab[7] = 1 << 1; // the statistics item itself, but not its toolbar and tab
    RightsMasks noSettings = kAdminGroup;
    noSettings[0] = 0;
    RightsMasks noRealTime = kAdminGroup;
    // This clears bit 9 only, and leaves the rest of mask 9 as the administrator has it.
    noRealTime[9] &= ~(1 << 9);

    const struct {
        const char *name;
        RightsMasks masks;
        QStringList refused;
    } cases[] = {
        {"all rights", kAdminGroup, {}},
        {"no statistics tab", noStatisticsTab, {QStringLiteral("btn10"), QStringLiteral("btn28")}},
        // Scheduling (mask 2) still shows the settings toolbar with its own item.
        {"no system settings", noSettings,
         {QStringLiteral("btn1"), QStringLiteral("btn2"), QStringLiteral("btn3"), QStringLiteral("btn4"), QStringLiteral("btn12"),
          QStringLiteral("btn27")}},
        {"no real-time toolbar", noRealTime, {QStringLiteral("btn26")}},
        {"nothing at all", RightsMasks{}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList refused;
        for (const NavigationTarget &target : navigationTargets())
            if (!NavigationAllowed(target, rightsOf(c.masks)))
                refused << target.control;
        // With empty masks every target is refused, so the case is checked by its count and not by
        // its empty list.
        if (std::string(c.name) == "nothing at all")
            EXPECT_EQ(refused.size(), 22);
        else
            EXPECT_EQ(refused, c.refused);
    }
}

TEST_F(NavigationTest, ATileSwitchesTheTabAndRunsItsItemOrSaysThereIsNoRight)
{
    TNavigationTiles *t = tiles();
    ASSERT_NE(t, nullptr);
    // The commands are bound as Free so that the tiles' own rights alone decide what runs.
    QStringList runs;
    for (const char *item : {"S_BackupToDB", "S_Check"})
        window->bindCommand(
            QLatin1String(item), [&runs, item] { runs << QLatin1String(item); }, CommandRight::Free);

    // A tile that has an item switches the tab first and then runs that item.
    t->click(QStringLiteral("btn13"));
    EXPECT_EQ(window->ribbon().currentTab(), window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab7")));
    EXPECT_EQ(runs, QStringList{QStringLiteral("S_BackupToDB")});

    t->click(QStringLiteral("btn5")); // the personnel tile only switches the tab
    EXPECT_EQ(window->ribbon().currentTab(), window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab3")));
    EXPECT_EQ(runs.size(), 1);

    RightsMasks noStatisticsTab = kAdminGroup;
    noStatisticsTab[7] = 1 << 1;
    // From here on the tiles see a rights function that refuses the statistics tab.
    t->allowed = rightsOf(noStatisticsTab);
    t->click(QStringLiteral("btn10"));
    EXPECT_EQ(runs.size(), 1);
    // The tab stays where btn5 left it. A refused tile neither switches the tab nor runs anything.
    EXPECT_EQ(window->ribbon().currentTab(), window->ribbon().tabIndex(QStringLiteral("dxRibbon1Tab3")));
    // The refusal is shown exactly once, through the scripted operator UI, with icon 1.
    ASSERT_EQ(ui.infos().size(), 1u);
    EXPECT_EQ(ui.infos()[0].message, QStringLiteral("没有操作权限！"));
    EXPECT_EQ(ui.infos()[0].icon, 1);
}

TEST_F(NavigationTest, PressingATileShowsItsPressedPicture)
{
    TTilePicture *picture = testsupport::child<TTilePicture>(*window, "I_btn4");
    QLabel *label = testsupport::child<QLabel>(*window, "btn4");
    ASSERT_TRUE(picture && label);
    EXPECT_TRUE(picture->fileName().endsWith(QStringLiteral("Images/btn4_1.bmp")));
    EXPECT_FALSE(picture->picture().isNull());
    int opened = 0;
    window->bindCommand(
        QStringLiteral("S_Dept"), [&] { ++opened; }, CommandRight::Free);

    // A press on the caption swaps the tile picture to its _2 file, and the release swaps it back
    // and runs the tile's command.
    QTest::mousePress(label, Qt::LeftButton);
    EXPECT_TRUE(picture->fileName().endsWith(QStringLiteral("Images/btn4_2.bmp")));
    QTest::mouseRelease(label, Qt::LeftButton);
    EXPECT_TRUE(picture->fileName().endsWith(QStringLiteral("Images/btn4_1.bmp")));
    EXPECT_EQ(opened, 1);

    // `folder` belongs to the MainWindowTest fixture. Removing the pressed picture checks that a
    // press leaves the current picture in place.
    QFile::remove(folder.file(QStringLiteral("Images/btn4_2.bmp")));
    QTest::mousePress(picture, Qt::LeftButton);
    EXPECT_TRUE(picture->fileName().endsWith(QStringLiteral("Images/btn4_1.bmp"))) << "a missing picture changes nothing";
    QTest::mouseRelease(picture, Qt::LeftButton);
    EXPECT_EQ(opened, 2);
}

TEST_F(NavigationTest, ResizingThePageMovesTheColumnsAndStretchesTheArrows)
{
    TNavigationTiles *t = tiles();
    ASSERT_NE(t, nullptr);
    QWidget *page = testsupport::child<QWidget>(*window, "Img_back");
    const struct {
        int width, first, second, third, right;
    } cases[] = {{950, 70, 270, 470, 720}, {1000, 74, 284, 495, 720}, {1366, 101, 388, 676, 846}, {1900, 140, 540, 940, 1110}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        page->resize(c.width, 600);
        // The resize handler is called directly, after the page has its new width.
        t->TabSheet18Resize();
        for (int n : {1, 4, 7})
            EXPECT_EQ(t->tile(n)->x(), c.first);
        for (int n : {2, 5, 8})
            EXPECT_EQ(t->tile(n)->x(), c.second);
        for (int n : {3, 6, 9, 10})
            EXPECT_EQ(t->tile(n)->x(), c.third);
        // The arrows between the first two columns start where tile 1 ends and span the gap up to
        // the second column.
        const int firstGap = c.first + t->tile(1)->width();
        for (int n : {1, 3, 5}) {
            EXPECT_EQ(t->arrow(n)->x(), firstGap);
            EXPECT_EQ(t->arrow(n)->width(), c.second - firstGap);
        }
        for (int n : {2, 4, 6}) {
            EXPECT_EQ(t->arrow(n)->x(), c.second + t->tile(2)->width());
            EXPECT_EQ(t->arrow(n)->width(), c.second - firstGap);
        }
        // The arrows of the third column sit at a fixed offset of 64 from its left edge.
        for (int n : {7, 8, 9})
            EXPECT_EQ(t->arrow(n)->x(), c.third + 64);
        // The cases put these tiles at 720 until the third column plus 170 goes past it. At width
        // 1366 that gives 676 + 170 = 846, and at width 1900 it gives 940 + 170 = 1110.
        for (int n : {11, 12, 13}) // in their place, or beside the third column once it reaches them
            EXPECT_EQ(t->tile(n)->x(), c.right);
        // Whatever the width, tile 11 never overlaps tile 3.
        EXPECT_GE(t->tile(11)->x(), t->tile(3)->x() + t->tile(3)->width());
    }
}

TEST(HelpPages, TheLanguagesHelpOrTheEnglishOne)
{
    testsupport::TempProgramFolder folder;
    // The folder name matches even when its case differs from the language.
    EXPECT_EQ(HelpIndexPage(QStringLiteral("Chinese")), folder.file(QStringLiteral("Help/Chinese/index.html")));
    EXPECT_EQ(HelpIndexPage(QStringLiteral("chinese")), folder.file(QStringLiteral("Help/Chinese/index.html")))
        << "found without regard to case";
    QDir(folder.file(QStringLiteral("Help/Chinese"))).removeRecursively();
    // Once the language's folder is gone, the English page is returned. The same goes for a name
    // with a path part and for an empty name.
    EXPECT_EQ(HelpIndexPage(QStringLiteral("Chinese")), folder.file(QStringLiteral("Help/English/index.html")));
    EXPECT_EQ(HelpIndexPage(QStringLiteral("../English")), folder.file(QStringLiteral("Help/English/index.html")));
    EXPECT_EQ(HelpIndexPage(QString()), folder.file(QStringLiteral("Help/English/index.html")));
}

TEST(AboutBox, TheNoticeCarriesThisYearAndTheVersionIsAdded)
{
    testsupport::TempProgramFolder folder;
    setCurrentLanguage(QString());
    // The clock is fixed, so the year that ends up in the notice is known in advance.
    platform::ManualClock clock{QDateTime(QDate(2031, 6, 1), QTime(9, 0))};
    folder.writeFile(QStringLiteral("UpdateClient.ini"), "[CurrentVer]\r\nVersion=3.4.5.6\r\n");
    // Both years of a range are replaced by the clock's year.
    EXPECT_EQ(withCurrentYear(QStringLiteral("© 2012-2012 Maker")), QStringLiteral("© 2031-2031 Maker"));

    TFrmAbout about;
    about.show();
    EXPECT_EQ(about.Label1->text(), QStringLiteral("版权所有 © 2031 Palvenora Roririzu"));
    // The version comes from the CurrentVer section of UpdateClient.ini and is added after a blank
    // line.
    EXPECT_TRUE(about.Label2->text().endsWith(QStringLiteral("\n\n3.4.5.6")));
    EXPECT_FALSE(about.Image1->picture().isNull());
    // Pressing Space closes the box.
    QTest::keyClick(&about, Qt::Key_Space);
    EXPECT_FALSE(about.isVisible());
}

TEST(ColumnChooser, ShowsTheGridsColumnsAndSavesTheChecked)
{
    testsupport::TempProgramFolder folder;
    setCurrentLanguage(QString());
    // Four columns, with column 2 hidden before the chooser opens.
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({QStringLiteral("Department"), QStringLiteral("User ID"), QStringLiteral("Name"), QStringLiteral("Time")});
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(2, true);
    int saved = 0;

    {
        TFrmSelColumns chooser(&grid, [&] { ++saved; });
        chooser.show();
        // The list shows every column, hidden ones included, and a hidden column starts unchecked.
        ASSERT_EQ(chooser.CB_List->count(), 4);
        EXPECT_EQ(chooser.CB_List->item(1)->text(), QStringLiteral("User ID"));
        EXPECT_EQ(chooser.CB_List->item(2)->checkState(), Qt::Unchecked);
        EXPECT_EQ(chooser.CB_List->item(3)->checkState(), Qt::Checked);
        chooser.CB_List->item(0)->setCheckState(Qt::Unchecked);
        // After Exit, the unchecking of column 0 is not applied to the grid.
        chooser.S_ExitClick(); // closing saves nothing
        EXPECT_FALSE(grid.isColumnHidden(0));
        EXPECT_EQ(saved, 0);
    }
    {
        // This chooser starts from the grid as the first chooser left it.
        TFrmSelColumns chooser(&grid, [&] { ++saved; });
        chooser.show();
        chooser.C_selall->setChecked(true);
        chooser.C_selallClick();
        chooser.CB_List->item(3)->setCheckState(Qt::Unchecked);
        // OK applies every check: column 2, checked through select-all, is shown, and column 3,
        // unchecked, is hidden. The save callback runs once.
        chooser.S_OKClick();
        EXPECT_FALSE(grid.isColumnHidden(2));
        EXPECT_TRUE(grid.isColumnHidden(3));
        EXPECT_EQ(saved, 1);
    }
}

} // namespace
