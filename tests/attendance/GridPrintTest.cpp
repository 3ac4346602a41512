// The printout of an analysis grid: orientation by the visible columns' width, the table's
// settings, columns beyond the paper's width, and an empty grid.

#include "attendance/reports/GridPrint.h"
#include "platform/memtable/MemTable.h"

#include <gtest/gtest.h>

using namespace attendance;
using platform::FieldType;
using platform::report::Orientation;

namespace {

// Orientation depends on width modulo 725: a remainder up to 290 gives landscape, above it
// portrait, e.g. 1016 mod 725 = 291 gives portrait while 1015 gives 290 and landscape.
TEST(GridPrint, OrientationFollowsTheVisibleWidthModulo725)
{
    struct Case {
        int width;
        Orientation expected;
    };
    const std::vector<Case> cases = {
        {200, Orientation::Landscape}, {900, Orientation::Landscape}, {500, Orientation::Portrait},
        {1100, Orientation::Portrait}, {725, Orientation::Landscape}, {1016, Orientation::Portrait},
        {290, Orientation::Landscape}, {291, Orientation::Portrait},  {0, Orientation::Landscape},
        {1015, Orientation::Landscape},
    };
    for (const Case &c : cases)
        EXPECT_EQ(gridOrientation(c.width), c.expected) << c.width;

    // Hidden columns do not count.
    const std::vector<GridColumn> columns = {{"A", "A", 400, true, FieldType::Text}, {"B", "B", 100, true, FieldType::Text}, {"C", "C", 300, false, FieldType::Text}};
    // The hidden C column is left out: 400 + 100 = 500.
    EXPECT_EQ(visibleWidth(columns), 500);
    // 500 mod 725 = 500, above 290, so portrait.
    EXPECT_EQ(gridTableSpec(QStringLiteral("T"), columns).page.orientation, Orientation::Portrait);
}

TEST(GridPrint, TheTableHasTheGridPrintersSettings)
{
    const std::vector<GridColumn> columns = {{"Ucode", "工号", 96, true, FieldType::Text},
                                             {"Hidden", "隐藏", 96, false, FieldType::Text},
                                             {"IsNowork", "旷工", 48, true, FieldType::Boolean},
                                             {"Worktime", "工作时间", 192, true, FieldType::Float}};
    const auto spec = gridTableSpec(QStringLiteral("统计结果"), columns);
    EXPECT_EQ(spec.page.paper, platform::report::Paper::A4);
    EXPECT_DOUBLE_EQ(spec.page.margins.left, 5);
    EXPECT_DOUBLE_EQ(spec.page.margins.bottom, 5);
    EXPECT_EQ(spec.titleFont.family, QStringLiteral("宋体"));
    EXPECT_TRUE(spec.titleFont.bold && spec.titleFont.underline);
    EXPECT_TRUE(spec.headingFont.bold);
    EXPECT_EQ(spec.headingFont.family, QStringLiteral("宋体"));
    EXPECT_EQ(spec.cellFont.family, QStringLiteral("Arial"));
    // The hidden column is dropped, leaving three of the four.
    ASSERT_EQ(spec.columns.size(), 3u);
    // Pixels convert at 96 per inch: 96 × 25.4 / 96 = 25.4 mm.
    EXPECT_NEAR(spec.columns[0].widthMm, 25.4, 0.001); // 96 pixels: an inch
    // The boolean column prints as a check mark; it is index 1 once the hidden column is gone.
    EXPECT_TRUE(spec.columns[1].checkMark);
    EXPECT_EQ(spec.columns[2].field, QStringLiteral("Worktime"));
}

struct Row {
    QString name;
    double hours = 0;
};

// One table shared by every test in this file; its fields are defined only on the first call by
// the static lambda.
platform::MemTable<Row> &table()
{
    static platform::MemTable<Row> t(QStringLiteral("T"));
    static bool defined = [] {
        platform::FieldList<Row> f;
        f.text("Uname", 20, &Row::name).flt("Worktime", &Row::hours);
        t.define(f);
        return true;
    }();
    (void)defined;
    return t;
}

TEST(GridPrint, ColumnsBeyondThePaperContinueOnFurtherPagesAndAnEmptyGridPrintsItsHeadings)
{
    platform::MemTable<Row> &rows = table();
    // Cleared first because the static table keeps rows from any earlier test.
    rows.clear();
    const platform::report::MemTableSource source(rows);

    // 1016 pixels (269 mm) print portrait, where 200 mm fit: five columns of 33.6 mm, then three.
    std::vector<GridColumn> wide;
    wide.reserve(8);
    for (int i = 0; i < 8; ++i)
        wide.push_back({i % 2 ? "Worktime" : "Uname", QStringLiteral("列%1").arg(i), 127, true, FieldType::Text});
    const auto empty = layoutGridPrint(QStringLiteral("统计结果"), wide, source);
    ASSERT_FALSE(empty.error);
    ASSERT_EQ(empty.report.pages.size(), 2u);
    EXPECT_EQ(empty.report.page.orientation, Orientation::Portrait);
    // Each page: the title and its slice's headings, no rows.
    QStringList first;
    for (const auto &t : empty.report.pages[0].texts)
        first << t.text;
    EXPECT_EQ(first, (QStringList{"统计结果", "列0", "列1", "列2", "列3", "列4"}));
    // The second page holds the title and the last three headings.
    EXPECT_EQ(empty.report.pages[1].texts.size(), 4u);

    rows.append({QStringLiteral("张三"), 8.5});
    rows.append({QStringLiteral("李四"), 7});
    const auto filled = layoutGridPrint(QStringLiteral("统计结果"), {{"Uname", "姓名", 100, true, FieldType::Text}, {"Worktime", "工时", 100, true, FieldType::Float}}, source);
    QStringList texts;
    for (const auto &t : filled.report.pages[0].texts)
        texts << t.text;
    // Cells follow the headings row by row; 8.5 and 7 print without trailing zeros.
    EXPECT_EQ(texts, (QStringList{"统计结果", "姓名", "工时", "张三", "8.5", "李四", "7"}));
}

} // namespace
