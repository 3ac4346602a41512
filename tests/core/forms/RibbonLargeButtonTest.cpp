// A large ribbon command keeps its measured size only while its caption and font stay: a new
// language or font gives it the width of the new caption, wrapped onto two lines where it is long.

#include "core/forms/Ribbon.h"

#include <QAction>
#include <QFontMetrics>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using core::TRibbon;

TEST(RibbonLargeButton, ItsWidthFollowsACaptionOrFontChangedAfterItWasMeasured)
{
    TRibbon ribbon;
    QAction action(QStringLiteral("Add"));
    ribbon.addGroup(ribbon.addTab(QStringLiteral("t"), QStringLiteral("T")), QStringLiteral("g"), QStringLiteral("G"))
        ->addCommand(&action);
    QToolButton *button = nullptr;
    for (auto *b : ribbon.findChildren<QToolButton *>())
        if (b->defaultAction() == &action)
            button = b;
    ASSERT_NE(button, nullptr);

    const int shortWidth = button->sizeHint().width();
    const QString caption = QStringLiteral("Download all records");
    action.setText(caption);
    const int longWidth = button->sizeHint().width();
    EXPECT_GT(longWidth, shortWidth);
    EXPECT_LT(longWidth, QFontMetrics(button->font()).horizontalAdvance(caption)); // on two lines

    QFont larger = button->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    button->setFont(larger);
    EXPECT_GT(button->sizeHint().width(), longWidth);
}

} // namespace
