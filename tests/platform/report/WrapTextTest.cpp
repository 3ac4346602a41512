// Word wrap: a word longer than the line is cut between its characters, each piece as long as fits,
// and finding the cuts costs about the word's length, not its cube; a text the layout wrapped goes
// into a sheet and a saved report as written.

#include "ReportTestSupport.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportSheet.h"
#include "platform/spreadsheet/SheetReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform::report;

namespace {

// FixedMeasurer's widths, counting the characters it was asked to measure.
class CountingMeasurer : public reporttest::FixedMeasurer {
public:
    double widthMm(const QString &text, const FontSpec &font) const override
    {
        measured += text.size();
        return FixedMeasurer::widthMm(text, font);
    }
    mutable qint64 measured = 0;
};

FontSpec tenPoint()
{
    FontSpec font;
    font.pointSize = 10; // 1.764 mm a character
    return font;
}

TEST(WrapText, ALongWordIsCutIntoTheLongestPiecesThatFit)
{
    const reporttest::FixedMeasurer measurer;
    struct Case {
        QString text;
        double widthMm;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefghij"), 9.0, {"abcde", "fghij"}},      // 5 a line
        {QStringLiteral("abcdefghijk"), 9.0, {"abcde", "fghij", "k"}},
        {QStringLiteral("ab abcdefghijkl"), 9.0, {"ab", "abcde", "fghij", "kl"}},
        {QStringLiteral("abcdefghij xy"), 9.0, {"abcde", "fghij", "xy"}},
        {QStringLiteral("abc"), 1.0, {"a", "b", "c"}},                 // not even one character fits
        {QStringLiteral("abcdefgh"), 8.9, {"abcde", "fgh"}},           // 5 characters are 8.82 mm
        {QStringLiteral("abcdef"), 100.0, {"abcdef"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wrapText(c.text, tenPoint(), c.widthMm, measurer), c.lines) << c.text.toStdString();
}

TEST(WrapText, AWordOfTwentyThousandCharactersIsCutWithAboutItsLengthMeasured)
{
    CountingMeasurer measurer;
    QString word;
    for (int i = 0; i < 20000; ++i)
        word += QChar(u'a' + i % 26);
    const QStringList lines = wrapText(word, tenPoint(), 90.0, measurer); // 51 characters a line
    ASSERT_EQ(lines.size(), 393);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i].size(), 51) << i;
    EXPECT_EQ(lines.join(QString()), word);
    // Each cut measures a few prefixes of about a line's length.
    EXPECT_LT(measurer.measured, 50 * qint64(word.size())) << "measured " << measurer.measured << " characters";
}

// A heading wrapped by the layout breaks at its blank and is drawn on two lines; the sheet's cell
// holds it as written (the cell wraps it), also from a saved and reopened report, while a text
// with line breaks of its own keeps them.
TEST(WrapText, AWrappedHeadingGoesIntoTheSheetAsWritten)
{
    ReportTemplate t;
    Band heading{BandKind::ReportTitle, QStringLiteral("Heading"), 12, {}, false, false, true};
    TextObject rate;
    rate.name = QStringLiteral("Rate");
    rate.rect = {0, 0, 17.2, 12}; // 16 mm inside: "Attendance" (14.1 mm at 8 points), not "Attendance rate"
    rate.text = QStringLiteral("Attendance rate");
    rate.font.pointSize = 8;
    rate.wordWrap = true;
    TextObject note = rate;
    note.name = QStringLiteral("Note");
    note.rect = {20, 0, 100, 12};
    note.text = QStringLiteral("Line one\nLine two");
    heading.objects = {rate, note};
    t.bands = {heading};
    const reporttest::FixedMeasurer measurer;
    LayoutRequest request;
    request.tmpl = &t;
    request.measurer = &measurer;
    const LayoutResult laidOut = layoutReport(request);
    ASSERT_FALSE(laidOut.error);
    EXPECT_EQ(reporttest::pageTexts(laidOut.report, 0), QStringList({"Attendance\nrate", "Line one\nLine two"}));

    QTemporaryDir dir;
    TemplateError fileError;
    const QString saved = dir.filePath(QStringLiteral("heading.prf"));
    ASSERT_TRUE(savePreparedReport(laidOut.report, saved, fileError));
    const auto reopened = loadPreparedReport(saved, fileError);
    ASSERT_TRUE(reopened.has_value()) << fileError.detail.toStdString();
    const struct {
        const char *name;
        const PreparedReport &report;
    } cases[] = {{"laid out", laidOut.report}, {"reopened", *reopened}};
    for (const auto &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".xlsx"));
        QString error;
        ASSERT_TRUE(writePreparedXlsx(c.report, path, &error)) << error.toStdString();
        const auto sheet = platform::spreadsheet::readFirstSheet(path, error);
        ASSERT_TRUE(sheet.has_value()) << error.toStdString();
        ASSERT_EQ(sheet->size(), 1u) << c.name;
        EXPECT_EQ(sheet->front(), QStringList({"Attendance rate", "Line one\nLine two"})) << c.name;
    }
}

} // namespace
