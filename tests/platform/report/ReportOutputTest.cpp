// Prepared reports on paper: PDF files read back with poppler (paper sizes, texts, sums and
// Chinese), and the .xlsx of a prepared report read back with LibreOffice.

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportSheet.h"
#include "ReportTestSupport.h"
#include "support/OfficeReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;
using reporttest::VectorSource;

namespace {

ReportTemplate summaryTemplate(Paper paper, Orientation orientation)
{
    ReportTemplate t;
    t.page.paper = paper;
    t.page.orientation = orientation;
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
    static const VectorSource data({QStringLiteral("Uname"), QStringLiteral("Hours")},
                                   {{QStringLiteral("张三"), 7.5}, {QStringLiteral("Li Si"), 8.25}});
    LayoutRequest request;
    request.tmpl = &t;
    request.data = &data;
    LayoutResult r = layoutReport(request);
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
    const std::vector<Case> cases = {{Paper::Letter, Orientation::Portrait, 612, 792},
                                     {Paper::Letter, Orientation::Landscape, 792, 612},
                                     {Paper::A4, Orientation::Portrait, 595, 842},
                                     {Paper::A4, Orientation::Landscape, 842, 595}};
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("r%1%2.pdf").arg(int(c.paper)).arg(int(c.orientation)));
        QString error;
        ASSERT_TRUE(writePdf(prepare(summaryTemplate(c.paper, c.orientation)), path, &error)) << error.toStdString();
        const auto facts = testsupport::readPdf(path, error);
        ASSERT_TRUE(facts.has_value()) << error.toStdString();
        EXPECT_NEAR(facts->widthPt, c.width, 1.0);
        EXPECT_NEAR(facts->heightPt, c.height, 1.0);
        EXPECT_EQ(facts->pages, 1);
        for (const char *expected : {"考勤统计总表 Monthly", "张三", "Li Si", "7.50", "8.25", "合计 15.75"})
            EXPECT_TRUE(facts->text.contains(QString::fromUtf8(expected))) << expected << " in\n" << facts->text.toStdString();
    }
}

TEST(ReportOutput, APdfThatCannotBeWrittenSaysSo)
{
    QTemporaryDir dir;
    QString error;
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
    ASSERT_EQ((*sheet)[1].size(), 2u);
    EXPECT_EQ((*sheet)[1][0].text, QStringLiteral("张三"));
    EXPECT_EQ((*sheet)[1][1].type, QStringLiteral("float"));
    EXPECT_EQ((*sheet)[2][1].text, QStringLiteral("8.25"));
    EXPECT_EQ((*sheet)[3][0].text, QStringLiteral("合计 15.75"));
}

} // namespace
