// Laying rows out into pages: group heads kept with their rows at a page end, group and report
// sums, a page break inside a group, word wrap, and the names and values the texts ask for.
// Golden dumps (tests/platform/report/golden) hold the positioned items; widths come from a fixed
// measurer so that they do not depend on the fonts of the machine.

#include "platform/report/ReportExpression.h"
#include "platform/report/ReportLayout.h"
#include "ReportTestSupport.h"

#include <gtest/gtest.h>
#include <thread>

using namespace platform::report;
using reporttest::FixedMeasurer;
using reporttest::VectorSource;
using reporttest::pageTexts;

namespace {

// Builds a framed text box; decimals -1 leaves numbers in their shortest form, as the ReportValues
// cases show.
TextObject text(const char *name, QRectF rect, const QString &content, int decimals = -1)
{
    TextObject o;
    o.name = QLatin1String(name);
    o.rect = rect;
    o.text = content;
    o.decimals = decimals;
    o.frame = Frame::all();
    return o;
}

// A4 portrait, 10 mm margins: the body runs from 20 mm (under the page header) to 277 mm (over the footer).
ReportTemplate groupedTemplate(bool repeatHeader = false)
{
    ReportTemplate t;
    t.name = QStringLiteral("grouped");
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 12};
    title.objects.push_back(text("Title", {0, 0, 190, 10}, QStringLiteral("Hours by department")));
    Band header{BandKind::PageHeader, QStringLiteral("PageHeader1"), 10};
    header.objects.push_back(text("HName", {0, 0, 60, 10}, QStringLiteral("Name")));
    header.objects.push_back(text("HHours", {60, 0, 30, 10}, QStringLiteral("Hours")));
    // The group header breaks on Udept; its last argument decides whether it is printed again
    // after a page break inside the group.
    Band group{BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 15, QStringLiteral("Udept"), repeatHeader};
    group.objects.push_back(text("GDept", {0, 0, 90, 15}, QStringLiteral("Department [Udept]")));
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 20};
    data.objects.push_back(text("DName", {0, 0, 60, 20}, QStringLiteral("[Uname]")));
    data.objects.push_back(text("DHours", {60, 0, 30, 20}, QStringLiteral("[Hours]"), 2));
    // The footer names the field in lower case and still closes each Udept group, since names
    // match without regard to case.
    Band footer{BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 10, QStringLiteral("udept")};
    // COUNT, SUM and AVG here run over the rows of the current group only.
    footer.objects.push_back(
        text("GSum", {0, 0, 190, 10}, QStringLiteral("Sum [SUM(Hours)] Count [COUNT] Avg [AVG(Hours)]"), 2));
    Band pageFooter{BandKind::PageFooter, QStringLiteral("PageFooter1"), 10};
    pageFooter.objects.push_back(text("Page", {0, 0, 190, 10}, QStringLiteral("Page [PAGE#]")));
    Band summary{BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 10};
    // The summary's aggregates run over every row of the report.
    summary.objects.push_back(text("Total", {0, 0, 190, 10}, QStringLiteral("Total [SUM(Hours)] of [COUNT]"), 2));
    t.bands = {title, header, group, data, footer, pageFooter, summary};
    return t;
}

VectorSource rows(const std::vector<std::pair<QString, int>> &groups, double hours = 1.0)
{
    // Each group adds count rows named dept-i, all with the same hours: {"A", 2} gives A-1 and
    // A-2.
    std::vector<QVariantList> out;
    for (const auto &[dept, count] : groups)
        for (int i = 1; i <= count; ++i)
            out.push_back({dept, QStringLiteral("%1-%2").arg(dept).arg(i), hours});
    return VectorSource({QStringLiteral("Udept"), QStringLiteral("Uname"), QStringLiteral("Hours")}, out);
}

LayoutResult lay(const ReportTemplate &t, const ReportDataSource *data, ValueCallback values = {})
{
    // One fixed measurer serves every call, so widths never depend on the machine.
    static const FixedMeasurer measurer;
    LayoutRequest request;
    request.tmpl = &t;
    request.data = data;
    request.values = std::move(values);
    request.measurer = &measurer;
    // A fixed time makes [DATE] and [TIME] predictable, showing as 2024-03-31 17:05:09.
    request.now = QDateTime(QDate(2024, 3, 31), QTime(17, 5, 9));
    return layoutReport(request);
}

TEST(ReportLayout, AGroupHeadThatWouldEndAPageMovesToTheNextWithItsFirstRow)
{
    const ReportTemplate t = groupedTemplate();
    const VectorSource data = rows({{QStringLiteral("A"), 10}, {QStringLiteral("B"), 2}});
    const LayoutResult r = lay(t, &data);
    ASSERT_FALSE(r.error);
    // First page: the body starts at 20 mm; the title 12, A's head 15, ten rows of 20 and A's
    // footer 10 end at 257. B's head and first row need 35 more, reaching 292, past 277, so both
    // move on.
    ASSERT_EQ(r.report.pages.size(), 2u);
    const QStringList first = pageTexts(r.report, 0);
    // Group A fills the first page to 257 mm; B's head (15 mm) and first row (20 mm) would pass 277.
    EXPECT_EQ(first.mid(first.size() - 2),
              (QStringList{QStringLiteral("Sum 10.00 Count 10 Avg 1.00"), QStringLiteral("Page 1")}));
    const QStringList second = pageTexts(r.report, 1);
    // The second page opens with the page header, then B's head, then its first row, so the head
    // was not left alone on page one.
    EXPECT_EQ(second.mid(0, 4), (QStringList{"Name", "Hours", "Department B", "B-1"}));
    // The summary follows the last group footer and comes before the page footer.
    EXPECT_EQ(second.mid(second.size() - 3),
              (QStringList{QStringLiteral("Sum 2.00 Count 2 Avg 1.00"), QStringLiteral("Total 12.00 of 12"), QStringLiteral("Page 2")}));
    reporttest::expectGolden(r.report, "group_head_at_page_end");
}

TEST(ReportLayout, GroupFootersSumTheirGroupAndTheSummaryTheReport)
{
    const ReportTemplate t = groupedTemplate();
    // A: 1.5 + 2.0 + 2.5 = 6.00, average 2.00; B: 4 + 4 + 5 = 13.00, average 4.33; the report
    // 19.00 over 6 rows, all on one page.
    const VectorSource data({QStringLiteral("Udept"), QStringLiteral("Uname"), QStringLiteral("Hours")},
                            {{"A", "Ann", 1.5}, {"A", "Al", 2.0}, {"A", "Amy", 2.5},
                             {"B", "Bo", 4.0}, {"B", "Bea", 4.0}, {"B", "Ben", 5.0}});
    const LayoutResult r = lay(t, &data);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.report.pages.size(), 1u);
    const QStringList texts = pageTexts(r.report, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Sum 6.00 Count 3 Avg 2.00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Sum 13.00 Count 3 Avg 4.33")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total 19.00 of 6")));
    // A data cell with two decimals shows 1.5 as 1.50.
    EXPECT_TRUE(texts.contains(QStringLiteral("1.50")));
    reporttest::expectGolden(r.report, "group_and_report_sums");
}

TEST(ReportLayout, APageBreakInsideAGroupRepeatsItsHeadWhenTheBandSaysSo)
{
    // After the title and the head the body is at 47 mm; rows of 20 mm fit while they end by 277,
    // so eleven rows end at 267 and A-12 opens page two.
    const VectorSource data = rows({{QStringLiteral("A"), 15}});
    const LayoutResult repeated = lay(groupedTemplate(true), &data);
    ASSERT_EQ(repeated.report.pages.size(), 2u);
    // With repeating on, the group head is printed again before A-12.
    EXPECT_EQ(pageTexts(repeated.report, 1).mid(0, 4), (QStringList{"Name", "Hours", "Department A", "A-12"}));
    reporttest::expectGolden(repeated.report, "page_break_inside_group");

    const LayoutResult plain = lay(groupedTemplate(false), &data);
    ASSERT_EQ(plain.report.pages.size(), 2u);
    // Without it, the page header is followed straight by the row.
    EXPECT_EQ(pageTexts(plain.report, 1).mid(0, 3), (QStringList{"Name", "Hours", "A-12"}));
}

TEST(ReportLayout, WrappedTextsBreakBetweenWordsAndCharactersAndStretchTheirBand)
{
    ReportTemplate t;
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 6};
    // stretch lets the band grow to the tallest wrapped text in it.
    data.stretch = true;
    TextObject memo = text("Memo1", {0, 0, 40, 6}, QStringLiteral("[Remark]"));
    memo.wordWrap = true;
    memo.font.pointSize = 10; // 1.76 mm a Latin character, 3.53 mm a CJK one: 22 and 10 to the 38.8 mm line
    data.objects.push_back(memo);
    data.objects.push_back(text("Code", {40, 0, 20, 6}, QStringLiteral("[Code]")));
    t.bands = {data};
    // Row 1 fits one line. Row 2 breaks between words: "A remark long enough" is 20 characters and
    // adding " to" makes 23, past 22. Row 3 has no spaces and breaks after every ten characters,
    // the full-width comma counting as one.
    const VectorSource source({QStringLiteral("Code"), QStringLiteral("Remark")},
                              {{"1", "short"},
                               {"2", "A remark long enough to need three lines of this narrow column"},
                               {"3", QStringLiteral("病假三天，医院证明已交人事部门备案，另补请两天事假")}});
    const LayoutResult r = lay(t, &source);
    ASSERT_FALSE(r.error);
    const auto &texts = r.report.pages[0].texts;
    // Two texts per row, memo then code: texts[2] and texts[4] are the memos of rows 2 and 3,
    // texts[3] is the code of row 2.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[2].text, QStringLiteral("A remark long enough\nto need three lines\nof this narrow column"));
    EXPECT_EQ(texts[4].text, QStringLiteral("病假三天，医院证明已\n交人事部门备案，另补\n请两天事假"));
    // The band grows to three lines (12.7 mm + padding) and the code cell follows it down.
    EXPECT_NEAR(texts[3].rect.height(), 3 * 10 * 25.4 / 72 * 1.2 + 0.6, 0.01);
    // The next row starts where the stretched row ends, so the whole band grew, not only the memo.
    EXPECT_NEAR(texts[4].rect.top(), texts[2].rect.bottom(), 0.01);
    reporttest::expectGolden(r.report, "word_wrap");
}

TEST(ReportLayout, AnEmptyDatasetPrintsTitleHeadingsSummaryAndFooter)
{
    const ReportTemplate t = groupedTemplate();
    const VectorSource data = rows({});
    // rows({}) gives the columns without any row.
    const LayoutResult r = lay(t, &data);
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.report.pages.size(), 1u);
    // No group head, row or group footer is printed; the summary still shows a zero sum and count.
    EXPECT_EQ(pageTexts(r.report, 0),
              (QStringList{"Hours by department", "Name", "Hours", "Total 0.00 of 0", "Page 1"}));
}

TEST(ReportLayout, GroupsCanStartPages)
{
    ReportTemplate t = groupedTemplate();
    // bands[2] is the group header; with startNewPage each of the three one-row groups gets a page
    // of its own.
    t.bands[2].startNewPage = true;
    const VectorSource data = rows({{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}, {QStringLiteral("C"), 1}});
    const LayoutResult r = lay(t, &data);
    ASSERT_EQ(r.report.pages.size(), 3u);
    EXPECT_EQ(pageTexts(r.report, 2).mid(0, 4), (QStringList{"Name", "Hours", "Department C", "C-1"}));
}

TEST(ReportLayout, TheCallerAnswersFirstThenTheFieldsWithoutRegardToCase)
{
    ReportTemplate t;
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 10};
    // Cell1 exists only through the callback; cell2 is both a field and a callback name, and the
    // callback wins; DATE and TIME come from the fixed time, and page# works in lower case.
    title.objects.push_back(text("Memo1", {0, 0, 190, 10}, QStringLiteral("[Cell1] / [cell2] / [DATE] [TIME] / p[page#]")));
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 6};
    TextObject flag = text("Memo2", {0, 0, 20, 6}, QStringLiteral("[isnowork]"));
    // As a check mark, true shows √ and false shows nothing.
    flag.checkMark = true;
    data.objects.push_back(flag);
    // UNAME and checktime differ in case from the fields Uname and Checktime and still match them.
    data.objects.push_back(text("Memo3", {20, 0, 60, 6}, QStringLiteral("[UNAME]:[checktime]")));
    t.bands = {title, data};
    const VectorSource source({QStringLiteral("Uname"), QStringLiteral("IsNowork"), QStringLiteral("Cell2"), QStringLiteral("Checktime")},
                              {{"Ann", true, "field", "08:00"}, {"Bo", false, "field", "09:00"}});
    const ValueCallback values = [](const QString &name, int row, QVariant &value) {
        if (name.compare(QLatin1String("cell1"), Qt::CaseInsensitive) == 0) {
            value = QStringLiteral("制表：ADMIN");
            return true;
        }
        if (name.compare(QLatin1String("cell2"), Qt::CaseInsensitive) == 0) {
            value = QStringLiteral("2024-03-01 至 2024-03-31");
            return true;
        }
        // checktime is answered only for a nonnegative row, so the data rows show T0 and T1
        // instead of the field's times.
        if (name.compare(QLatin1String("checktime"), Qt::CaseInsensitive) == 0 && row >= 0) {
            value = QStringLiteral("T") + QString::number(row);
            return true;
        }
        // Returning false hands the name on to the data fields.
        return false;
    };
    const LayoutResult r = lay(t, &source, values);
    ASSERT_FALSE(r.error);
    EXPECT_EQ(pageTexts(r.report, 0),
              (QStringList{"制表：ADMIN / 2024-03-01 至 2024-03-31 / 2024-03-31 17:05:09 / p1", "√", "Ann:T0", "Bo:T1"}));
}

TEST(ReportLayout, UnknownNamesAndBadExpressionsNameTheObject)
{
    struct Case {
        const char *what;
        QString text;
        QString groupField;
        TemplateError::Kind kind;
        const char *object;
        const char *detail;
    };
    // The detail holds the unknown name, or the whole bracket for a malformed expression; a bad
    // group field is charged to the group header band.
    const std::vector<Case> cases = {
        {"an unknown field", QStringLiteral("[Nosuch]"), QStringLiteral("Udept"), TemplateError::Kind::UnknownName, "Memo9", "Nosuch"},
        {"a sum of an unknown field", QStringLiteral("[SUM(Nosuch)]"), QStringLiteral("Udept"), TemplateError::Kind::UnknownName, "Memo9", "Nosuch"},
        {"an unclosed bracket", QStringLiteral("Total [SUM(Hours)"), QStringLiteral("Udept"), TemplateError::Kind::BadExpression, "Memo9", "[SUM(Hours)"},
        {"an empty function", QStringLiteral("[SUM()]"), QStringLiteral("Udept"), TemplateError::Kind::BadExpression, "Memo9", "[SUM()]"},
        {"an unknown group field", QStringLiteral("[Uname]"), QStringLiteral("Nosuch"), TemplateError::Kind::UnknownName, "GroupHeader1", "Nosuch"},
    };
    const VectorSource data = rows({}); // no rows: names are checked all the same
    for (const Case &c : cases) {
        ReportTemplate t = groupedTemplate();
        // bands[2] and bands[4] are the group header and footer; both take the case's group field,
        // while Memo9 goes into the data band.
        t.bands[2].groupField = c.groupField;
        t.bands[4].groupField = c.groupField;
        t.bands[3].objects.push_back(text("Memo9", {90, 0, 20, 20}, c.text));
        const LayoutResult r = lay(t, &data);
        EXPECT_EQ(r.error.kind, c.kind) << c.what;
        EXPECT_EQ(r.error.object, QLatin1String(c.object)) << c.what;
        EXPECT_EQ(r.error.detail, QLatin1String(c.detail)) << c.what;
        // A failed layout yields no pages at all.
        EXPECT_TRUE(r.report.pages.empty()) << c.what;
    }
    // Without data at all (the editor's preview) names show empty.
    ReportTemplate t = groupedTemplate();
    t.bands[0].objects.push_back(text("Memo9", {0, 0, 20, 5}, QStringLiteral("[Nosuch]")));
    // With no data source, unknown names show empty instead of failing.
    EXPECT_FALSE(lay(t, nullptr).error);
}

TEST(ReportLayout, LayingOutStopsWhenCancelled)
{
    const ReportTemplate t = groupedTemplate();
    const VectorSource data = rows({{QStringLiteral("A"), 2000}});
    static const FixedMeasurer measurer;
    LayoutRequest request;
    request.tmpl = &t;
    request.data = &data;
    request.measurer = &measurer;
    int asked = 0;
    // The callback reports cancellation on the second time it is asked.
    request.cancelled = [&asked] { return ++asked == 2; };
    const LayoutResult r = layoutReport(request);
    EXPECT_TRUE(r.cancelled);
    // At 20 mm a row a page holds at most twelve rows, so 2000 rows would need well over 150
    // pages; fewer than 30 shows the check runs while pages are being made.
    EXPECT_LT(r.report.pages.size(), 30u);
}

TEST(ReportLayout, AWorkerThreadLaysOutWhatTheUserInterfaceThreadDoes)
{
    // With the installed fonts, as a whole-company report would be laid out in a job.
    ReportTemplate t = groupedTemplate(true);
    // The data band stretches and its name text wraps in a 12 mm column, so the names wrap.
    t.bands[3].stretch = true;
    t.bands[3].objects[0].wordWrap = true;
    t.bands[3].objects[0].rect.setWidth(12);
    const VectorSource data = rows({{QStringLiteral("部门甲"), 20}, {QStringLiteral("B"), 20}});
    // No measurer is set, so widths come from the installed fonts.
    const auto layOut = [&] {
        LayoutRequest request;
        request.tmpl = &t;
        request.data = &data;
        request.now = QDateTime(QDate(2024, 3, 31), QTime(17, 5, 9));
        return dumpPreparedReport(layoutReport(request).report);
    };
    const QByteArray here = layOut();
    QByteArray there;
    // The same layout on a second thread must give the same dump byte for byte.
    std::thread worker([&] { there = layOut(); });
    worker.join();
    EXPECT_EQ(there, here);
    // The dump writes line breaks as \n, so finding one shows that wrapping took place.
    EXPECT_TRUE(here.contains("\\n")); // the narrow names did wrap
}

TEST(ReportValues, NumbersBooleansAndTextsAsObjectsShowThem)
{
    struct Case {
        QVariant value;
        int decimals;
        bool checkMark;
        const char *shown;
    };
    // Without decimals a number takes its shortest form: 8.0 → 8, and 0.1 + 0.2 → 0.3 without its
    // binary tail. With decimals, integers and numeric strings are padded (7 → 7.00, "8.5" →
    // 8.50). Other strings keep their leading zeros, a null shows empty, and a boolean shows √ or
    // nothing as a check mark and True otherwise.
    const std::vector<Case> cases = {
        {8.5, -1, false, "8.5"},          {8.0, -1, false, "8"},         {2.0 / 3.0, 2, false, "0.67"},
        {QVariant(7), 2, false, "7.00"},  {true, -1, true, "√"},         {false, -1, true, ""},
        {true, -1, false, "True"},        {QStringLiteral("00123"), -1, false, "00123"},
        {QStringLiteral("8.5"), 2, false, "8.50"}, {QVariant(), 2, false, ""}, {0.1 + 0.2, -1, false, "0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, c.decimals, c.checkMark), QString::fromUtf8(c.shown)) << c.shown;
}

} // namespace
