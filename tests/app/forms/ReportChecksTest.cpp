// The report audit's check catches a cut text: a box planted narrower than its value, or lower than
// its wrapped lines, is found and named by its object; a box with room gives no finding.

#include "support/forms/ReportChecks.h"
#include "attendance/reports/AttendanceReportData.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TextMeasure.h"

#include <gtest/gtest.h>

namespace {

using namespace testsupport::screen;
using namespace platform::report;

// Describes one planted box: its value, its width and height, whether it wraps, and whether a cut
// is expected.
struct BoxCase {
    const char *name;
    QString value;
    double width, height;
    bool wrap;
    bool cut;
};

// Prints only the case name, so GoogleTest shows that name when a case fails.
void PrintTo(const BoxCase &c, std::ostream *out)
{
    *out << c.name;
}

class ReportBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ReportBoxes, AreFoundWhenTheirTextIsCut)
{
    const BoxCase &c = GetParam();
    ReportTemplate tmpl;
    tmpl.name = QStringLiteral("Planted");
    // The box fills the whole height of its master data band, so the band cannot give the text any
    // more room.
    Band band(BandKind::MasterData, QStringLiteral("MasterData"), c.height);
    TextObject o;
    o.name = QStringLiteral("Memo7");
    o.rect = QRectF(20, 0, c.width, c.height);
    o.text = QStringLiteral("[udate]");
    o.font = FontSpec(QStringLiteral("Arial"), 9);
    o.wordWrap = c.wrap;
    band.objects.push_back(o);
    tmpl.bands.push_back(band);
    // There is a single row, so the layout holds one text, which the wrapped cases read at page 0,
    // text 0.
    const attendance::RowsSource rows({QStringLiteral("udate")}, {{c.value}});
    const FontMetricsMeasurer measurer;
    LayoutRequest request;
    request.tmpl = &tmpl;
    request.data = &rows;
    request.measurer = &measurer;
    const LayoutResult laid = layoutReport(request);
    ASSERT_FALSE(laid.error);

    const std::vector<Finding> findings = checkReportBoxes(laid.report, tmpl, QStringLiteral("frPlanted"), measurer);
    // When a text wraps, the layout has put line breaks in it; the expected finding uses the
    // laid-out text with each break written as a literal \n.
    QString shown = c.value;
    if (c.wrap)
        shown = QString(laid.report.pages.at(0).texts.at(0).text).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const std::vector<Finding> expected = c.cut
        ? std::vector<Finding>{{QStringLiteral("frPlanted"), QStringLiteral("Memo7"), shown, 'r'}}
        : std::vector<Finding>{};
    EXPECT_EQ(findings, expected);
}

// The same date is tried in a box of width 30 and one of width 14, and the same four words wrap at
// width 14 in a box of height 20 and one of height 5.
INSTANTIATE_TEST_SUITE_P(
    ReportChecks, ReportBoxes,
    ::testing::Values(BoxCase{"DateInARoomyBox", QStringLiteral("2026-03-04"), 30, 5, false, false},
                      BoxCase{"DateCutByItsBox", QStringLiteral("2026-03-04"), 14, 5, false, true},
                      BoxCase{"WrappedLinesInATallBox", QStringLiteral("one two three four"), 14, 20, true, false},
                      BoxCase{"WrappedLinesCutByTheBoxHeight", QStringLiteral("one two three four"), 14, 5, true,
                              true}),
    [](const auto &info) { return std::string(info.param.name); });

// The widest row follows the audit's rows: a given value by field name, else the field's widest.
TEST(ReportChecks, TheWidestRowFollowsTheRows)
{
    const attendance::RowsSource rows(
        {QStringLiteral("Uname"), QStringLiteral("udate")},
        {{QStringLiteral("P1"), QStringLiteral("2026-03-04")}, {QStringLiteral("P22"), QString()}});
    // The key "UNAME" still reaches the Uname column, which shows that given values are matched by
    // field name without regard to case.
    const WidestRowSource widest(rows, {{QStringLiteral("UNAME"), QStringLiteral("WWWW")}});
    // The two rows plus one widest row make three, and the widest row is at index 2.
    ASSERT_EQ(widest.rowCount(), 3);
    // The source's own rows pass through unchanged.
    EXPECT_EQ(widest.value(1, 0).toString(), QStringLiteral("P22"));
    EXPECT_EQ(widest.value(2, 0).toString(), QStringLiteral("WWWW"));
    // udate has no given value, so the widest row takes the longest value in that column, and the
    // filled date wins over the empty string.
    EXPECT_EQ(widest.value(2, 1).toString(), QStringLiteral("2026-03-04"));
}

} // namespace
