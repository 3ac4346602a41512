// Prepared reports on paper: PDF files read back with poppler (paper sizes, texts, sums and
// Chinese), and the .xlsx of a prepared report read back with LibreOffice.

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportSheet.h"
#include "ReportTestSupport.h"
#include "support/OfficeReader.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;
using reporttest::VectorSource;

namespace {

// Builds a three-band template on the given paper: a title in 宋体, one data band whose two boxes
// print the Uname and Hours fields at left edges 0 and 60 mm, and a summary whose text sums Hours.
// Every box gets 11 points and 2 decimals.
ReportTemplate summaryTemplate(Paper paper, Orientation orientation)
{
    ReportTemplate t;
    t.page.paper = paper;
    t.page.orientation = orientation;
    // Makes one text box. The family defaults to Arial, so only the boxes holding Chinese ask for
    // 宋体.
    const auto object = [](const char *name, QRectF rect, const QString &text, const char *family = "Arial") {
        TextObject o;
        o.name = QLatin1String(name);
        o.rect = rect;
        o.text = text;
        o.font.family = QLatin1String(family);
        o.font.pointSize = 11;
        o.decimals = 2;
        return o;
    };
    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 14};
    title.objects.push_back(object("Title", {0, 0, 150, 12}, QStringLiteral("考勤统计总表 Monthly"), "宋体"));
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), 7};
    data.objects.push_back(object("Name", {0, 0, 60, 7}, QStringLiteral("[Uname]"), "宋体"));
    data.objects.push_back(object("Hours", {60, 0, 30, 7}, QStringLiteral("[Hours]")));
    Band summary{BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 8};
    summary.objects.push_back(object("Total", {0, 0, 90, 8}, QStringLiteral("合计 [SUM(Hours)]"), "宋体"));
    t.bands = {title, data, summary};
    return t;
}

PreparedReport prepare(const ReportTemplate &t)
{
    // This is static, so the two-row source is built once and outlives the request that points at
    // it. With Hours 7.5 and 8.25, the summary comes to 15.75.
    static const VectorSource data({QStringLiteral("Uname"), QStringLiteral("Hours")},
                                   {{QStringLiteral("张三"), 7.5}, {QStringLiteral("Li Si"), 8.25}});
    LayoutRequest request;
    request.tmpl = &t;
    request.data = &data;
    LayoutResult r = layoutReport(request);
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros return from the function and
    // so compile only in functions returning void.
    EXPECT_FALSE(r.error);
    return r.report;
}

TEST(ReportOutput, PdfPagesHaveTheTemplatesPaperAndShowTheTexts)
{
    PALVENORA_REQUIRE_TOOL(testsupport::popplerAvailable(), "poppler-utils");
    struct Case {
        Paper paper;
        Orientation orientation;
        double width, height;
    };
    // Expected sizes are in points (1/72 inch). Letter is 8.5 x 11 in, so 612 x 792. A4 is 210 x
    // 297 mm, about 595.3 x 841.9, hence the 1-point tolerance below. Landscape swaps the two.
    const std::vector<Case> cases = {{Paper::Letter, Orientation::Portrait, 612, 792},
                                     {Paper::Letter, Orientation::Landscape, 792, 612},
                                     {Paper::A4, Orientation::Portrait, 595, 842},
                                     {Paper::A4, Orientation::Landscape, 842, 595}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        // The name carries the paper and orientation numbers, so each case writes its own file in
        // the one directory.
        const QString path = dir.filePath(QStringLiteral("r%1%2.pdf").arg(int(c.paper)).arg(int(c.orientation)));
        QString error;
        ASSERT_TRUE(writePdf(prepare(summaryTemplate(c.paper, c.orientation)), path, &error)) << error.toStdString();
        const auto facts = testsupport::readPdf(path, error);
        ASSERT_TRUE(facts.has_value()) << error.toStdString();
        EXPECT_NEAR(facts->widthPt, c.width, 1.0);
        EXPECT_NEAR(facts->heightPt, c.height, 1.0);
        EXPECT_EQ(facts->pages, 1);
        // The numbers come out with the boxes' 2 decimals (7.5 as 7.50). The summary's
        // [SUM(Hours)] gives 7.5 + 8.25 = 15.75 after its 合计 prefix.
        for (const char *expected : {"考勤统计总表 Monthly", "张三", "Li Si", "7.50", "8.25", "合计 15.75"})
            EXPECT_TRUE(facts->text.contains(QString::fromUtf8(expected))) << expected << " in\n" << facts->text.toStdString();
    }
}

// Two framed cells side by side (their shared border given twice, as the layout gives it) and a
// thick rule under them: every border of either width is drawn, the shared one included.
TEST(ReportOutput, PaintedFramesShowEveryLineOfEveryWidth)
{
    PreparedReport report;
    PreparedPage page;
    // Pushes the four sides of a w by h rectangle as 0.2 mm lines. The two calls below share the
    // side x = 30, so that side is pushed twice.
    const auto frame = [&](double x, double y, double w, double h) {
        for (const QLineF &l : {QLineF(x, y, x + w, y), QLineF(x, y + h, x + w, y + h), QLineF(x, y, x, y + h), QLineF(x + w, y, x + w, y + h)})
            page.lines.push_back({l, 0.2});
    };
    frame(10, 10, 20, 10);
    frame(30, 10, 20, 10);
    page.lines.push_back({QLineF(10, 30, 50, 30), 1.0});
    report.pages = {page};

    // At 4 pixels a millimetre, the 60 x 40 mm area becomes a 240 x 160 pixel image.
    constexpr double pxPerMm = 4;
    QImage image(int(60 * pxPerMm), int(40 * pxPerMm), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, report, 0, pxPerMm);
    painter.end();
    // A spot counts as ink when its pixel's grey is below 128, darker than mid grey.
    const auto ink = [&](double xMm, double yMm) { return qGray(image.pixel(int(xMm * pxPerMm), int(yMm * pxPerMm))) < 128; };
    struct Spot {
        double x, y;
        bool inked;
    };
    // The rule at y = 30 mm is centred on pixel row 120. The spots at 29.75 and 30.25 mm fall on
    // rows 119 and 121, both inside its 4-pixel width, which a 0.2 mm line under one pixel wide
    // would not reach.
    const std::vector<Spot> spots = {
        {20, 10, true}, {40, 20, true}, {10, 15, true}, {30, 15, true}, {50, 15, true}, // thin borders
        {20, 29.75, true}, {40, 30.25, true},                                           // the 1 mm rule's width
        {20, 15, false}, {40, 15, false}, {20, 25, false}, {55, 15, false},             // inside and beside
    };
    for (const Spot &s : spots)
        EXPECT_EQ(ink(s.x, s.y), s.inked) << s.x << " mm, " << s.y << " mm";
}

TEST(ReportOutput, APdfThatCannotBeWrittenSaysSo)
{
    QTemporaryDir dir;
    QString error;
    // The subdirectory missing is never created, so opening the file fails and writePdf must
    // return false with a message.
    EXPECT_FALSE(writePdf(prepare(summaryTemplate(Paper::A4, Orientation::Portrait)),
                          dir.filePath(QStringLiteral("missing/r.pdf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportOutput, APreparedReportAsXlsxPlacesEveryBoxInACell)
{
    PALVENORA_REQUIRE_TOOL(testsupport::officeAvailable(), "LibreOffice");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    QString error;
    ASSERT_TRUE(writePreparedXlsx(prepare(summaryTemplate(Paper::A4, Orientation::Portrait)), path, &error))
        << error.toStdString();
    const auto sheet = testsupport::readSheetWithOffice(path, error);
    ASSERT_TRUE(sheet.has_value()) << error.toStdString();
    // Rows: title, two data rows, the summary; columns: the boxes' left edges 0 and 60 mm.
    ASSERT_EQ(sheet->size(), 4u);
    EXPECT_EQ((*sheet)[0][0].text, QStringLiteral("考勤统计总表 Monthly"));
    // The first data row holds the name at 0 mm and the hours at 60 mm, so it has two cells. The
    // hours are stored as a number, so the office reader reports their type as float.
    ASSERT_EQ((*sheet)[1].size(), 2u);
    EXPECT_EQ((*sheet)[1][0].text, QStringLiteral("张三"));
    EXPECT_EQ((*sheet)[1][1].type, QStringLiteral("float"));
    EXPECT_EQ((*sheet)[2][1].text, QStringLiteral("8.25"));
    // The summary's expression arrives already evaluated, as plain text.
    EXPECT_EQ((*sheet)[3][0].text, QStringLiteral("合计 15.75"));
}

} // namespace
