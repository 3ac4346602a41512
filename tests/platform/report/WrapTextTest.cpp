// Word wrap: a word longer than the line is cut between its characters, each piece as long as fits,
// and finding the cuts costs about the word's length, not its cube.

#include "ReportTestSupport.h"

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

} // namespace
