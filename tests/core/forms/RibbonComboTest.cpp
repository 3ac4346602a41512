// A ribbon combo keeps the common width for short items and grows to a long one (a drive's path);
// a ribbon too narrow for its tab scrolls the tab and never squeezes the combo below its text.

#include "core/forms/Ribbon.h"
#include "support/forms/SettleLayouts.h"

#include <QAction>
#include <QFontMetrics>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

using core::TRibbon;
using core::TRibbonCombo;

TEST(RibbonCombo, KeepsTheCommonWidthAndShowsALongItemWholeWhenTheRibbonScrolls)
{
    TRibbon ribbon;
    // One group holds a combo with a two-letter item and one with a long path; a second group with
    // eight commands makes the tab wide enough to scroll.
    const int tab = ribbon.addTab(QStringLiteral("t"), QStringLiteral("T"));
    auto *shortCombo = new TRibbonCombo;
    shortCombo->addItem(QStringLiteral("D:"));
    auto *longCombo = new TRibbonCombo;
    const QString path = QStringLiteral("/tmp/test_app_forms-a1B2c3/media/usb-drive-of-the-front-office/");
    longCombo->addItem(path);
    auto *editors = ribbon.addGroup(tab, QStringLiteral("g1"), QStringLiteral("Drive"));
    editors->addEditor(QStringLiteral("C_Short"), QStringLiteral("Short"), shortCombo);
    editors->addEditor(QStringLiteral("C_Long"), QStringLiteral("Long"), longCombo);
    auto *more = ribbon.addGroup(tab, QStringLiteral("g2"), QStringLiteral("Commands"));
    for (int i = 0; i < 8; ++i)
        more->addCommand(new QAction(QStringLiteral("Command %1").arg(i), &ribbon));

    // The long path's width in the combo's own font; the long combo must be wider at every ribbon
    // width.
    const int textWidth = QFontMetrics(longCombo->font()).horizontalAdvance(path);
    const struct {
        int ribbonWidth;
        bool scrolls;
    } widths[] = {{4000, false}, {textWidth + 200, true}, {300, true}};
    for (const auto &w : widths) {
        // Resized, shown and settled on each round, so the widths are read after layout.
        ribbon.resize(w.ribbonWidth, ribbon.sizeHint().height());
        ribbon.show();
        testsupport::settleLayouts();
        const std::string where = "a ribbon " + std::to_string(w.ribbonWidth) + " pixels wide";
        EXPECT_EQ(shortCombo->width(), TRibbonCombo::kCommonWidth) << where;
        EXPECT_GE(longCombo->width(), longCombo->sizeHint().width()) << where;
        EXPECT_GT(longCombo->width(), textWidth) << where;
        EXPECT_EQ(ribbon.findChild<QScrollBar *>(QStringLiteral("ribbonScrollBar"))->isVisible(), w.scrolls) << where;
    }
}

} // namespace
