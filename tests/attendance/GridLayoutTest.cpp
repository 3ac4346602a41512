// Stored grid layouts applied by position: "1" shows, any other character hides, columns beyond
// the value keep their state, characters beyond the last column are ignored.

#include "attendance/layouts/GridLayout.h"

#include <gtest/gtest.h>

namespace {

using attendance::applyLayout;
using attendance::layoutString;

TEST(GridLayout, AppliesByPosition)
{
    const std::optional<bool> keep;
    struct Case {
        const char *value;
        int columns;
        std::vector<std::optional<bool>> expected;
    } cases[] = {
        {"", 3, {keep, keep, keep}},
        {"110", 5, {true, true, false, keep, keep}},   // only the third column hidden
        {"1x1", 3, {true, false, true}},               // any character but "1" hides
        {"0110111", 2, {false, true}},                  // longer than the grid
        {"11", 0, {}},                                  // the statistics grid before a run
    };
    for (const auto &c : cases)
        EXPECT_EQ(applyLayout(QString::fromLatin1(c.value), c.columns), c.expected) << c.value;
}

TEST(GridLayout, StoredValueRoundTrips)
{
    EXPECT_EQ(layoutString({}), QString());
    EXPECT_EQ(layoutString({true, true, false, true}), QStringLiteral("1101"));
    const auto back = applyLayout(layoutString({false, true, false}), 3);
    EXPECT_EQ(back, (std::vector<std::optional<bool>>{false, true, false}));
}

TEST(GridLayout, LoadModesChooseTheirGrids)
{
    EXPECT_EQ(attendance::gridsOfLoadMode(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(attendance::gridsOfLoadMode(1), (std::vector<int>{attendance::kStatisticsGrid}));
    EXPECT_TRUE(attendance::gridsOfLoadMode(2).empty());
    EXPECT_STREQ(attendance::kGridLayoutKeys[attendance::kStatisticsGrid].key, "StatTableView");
}

} // namespace
