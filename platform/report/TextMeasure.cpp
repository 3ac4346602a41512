/*
 * Measures text in millimetres and wraps it to a width. FontMetricsMeasurer takes Qt font metrics
 * on a 1200-dpi image and caches them per font. wrapText fills lines with the pieces of each
 * paragraph and cuts a piece that is too wide with fittingPrefix, while fontFittingWords shrinks
 * the font so that, where it can, no word needs cutting. Both take any TextMeasurer.
 */
#include "platform/report/TextMeasure.h"

#include "platform/report/ReportFonts.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QImage>

#include <algorithm>

namespace platform::report {

namespace {

// Metrics are taken at this resolution and scaled to millimetres.
constexpr double kMeasureDpi = 1200.0;

// Characters in these ranges may break on either side, so pieces gives each one a piece of its
// own.
bool breaksAnywhere(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
        || (u >= 0xFF00 && u <= 0xFFEF) || (u >= 0x3000 && u <= 0x303F);
}

// Pieces that stay together: a word, one CJK character, or a run of blanks.
QStringList pieces(const QString &line)
{
    QStringList out;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            out << word;
        word.clear();
    };
    for (const QChar c : line) {
        // Only the space character counts as a blank. "ab  c" gives "ab", "  " and "c": blanks
        // after a word start a new piece, and so does a word after blanks.
        if (c == QLatin1Char(' ')) {
            if (!word.isEmpty() && word.back() != QLatin1Char(' '))
                flush();
            word += c;
        } else if (breaksAnywhere(c)) {
            flush();
            out << QString(c);
        } else {
            if (!word.isEmpty() && word.back() == QLatin1Char(' '))
                flush();
            word += c;
        }
    }
    flush();
    return out;
}

// How many of the first characters fit in the width, at least one. Widths grow with the characters,
// so the count is found by doubling and then bisecting: a few measurements of about the line's
// length, where stepping down one character at a time made a long word cost its length cubed.
qsizetype fittingPrefix(const QString &text, const FontSpec &font, double widthMm, const TextMeasurer &measurer)
{
    const auto fits = [&](qsizetype n) { return measurer.widthMm(text.left(n), font) <= widthMm; };
    // For ten characters of which six fit, the probes 2, 4 and 8 leave good at 4 and bad at 8;
    // bisection tries 6 (fits), then 7 (does not) and returns 6. good starts at 1 without
    // measuring, so a first character wider than the width is still kept.
    qsizetype good = 1;
    qsizetype bad = text.size() + 1;
    while (good < text.size()) {
        const qsizetype probe = std::min(good * 2, text.size());
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
    }
    while (bad - good > 1) {
        const qsizetype middle = good + (bad - good) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    return good;
}

} // namespace

struct FontMetricsMeasurer::Cache {
    QImage device{1, 1, QImage::Format_RGB32};
    QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;

    Cache()
    {
        // 1200 dots per inch expressed as dots per metre, about 47244, so the metrics come out in
        // 1200-dpi pixels.
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        device.setDotsPerMeterX(dotsPerMeter);
        device.setDotsPerMeterY(dotsPerMeter);
    }
    const QFontMetricsF &of(const FontSpec &spec)
    {
        const QString key = spec.family + QLatin1Char('|') + QString::number(spec.pointSize)
            + QLatin1String(spec.bold ? "B" : "") + QLatin1String(spec.italic ? "I" : "");
        auto it = metrics.find(key);
        if (it == metrics.end())
            it = metrics.insert(key, std::make_shared<QFontMetricsF>(qtFont(spec), &device));
        // The metrics sit behind a shared_ptr, so the returned reference stays valid when later
        // inserts make the hash move its entries.
        return **it;
    }
};

FontMetricsMeasurer::FontMetricsMeasurer() : m_cache(std::make_unique<Cache>()) {}
FontMetricsMeasurer::~FontMetricsMeasurer() = default;

double FontMetricsMeasurer::widthMm(const QString &text, const FontSpec &font) const
{
    // Converts an advance in 1200-dpi pixels to millimetres: 1200 pixels is 25.4 mm.
    return m_cache->of(font).horizontalAdvance(text) / kMeasureDpi * 25.4;
}

double FontMetricsMeasurer::lineHeightMm(const FontSpec &font) const
{
    return m_cache->of(font).height() / kMeasureDpi * 25.4;
}

FontSpec fontFittingWords(const QString &text, const FontSpec &font, double widthMm, const TextMeasurer &measurer)
{
    QStringList words;
    for (const QString &paragraph : text.split(QLatin1Char('\n')))
        for (const QString &piece : pieces(paragraph))
            if (!piece.startsWith(QLatin1Char(' ')))
                words << piece;
    const auto widest = [&](const FontSpec &f) {
        double w = 0;
        for (const QString &word : words)
            w = std::max(w, measurer.widthMm(word, f));
        return w;
    };
    constexpr double kStep = 0.5, kSmallest = 6;
    // A 10-point font may go down to 7.5 points in half-point steps; one of 6 points or less
    // cannot shrink at all.
    const double floor = std::max(kSmallest, font.pointSize * 0.75);
    FontSpec fitted = font;
    while (widest(fitted) > widthMm && fitted.pointSize - kStep >= floor)
        fitted.pointSize -= kStep;
    // When even the smallest size leaves a word too wide, the original font is returned, since
    // that word is cut anyway.
    return widest(fitted) > widthMm ? font : fitted;
}

QStringList wrapText(const QString &text, const FontSpec &font, double widthMm, const TextMeasurer &measurer)
{
    QStringList lines;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString &piece : pieces(paragraph)) {
            // The first piece of a line is always taken, however wide, and cut below if needed.
            if (measurer.widthMm(line + piece, font) <= widthMm || line.isEmpty()) {
                if (line.isEmpty() && piece.startsWith(QLatin1Char(' ')) && !lines.isEmpty())
                    continue; // blanks that fall on a break vanish
                line += piece;
            } else if (piece.startsWith(QLatin1Char(' '))) {
                lines << line;
                line.clear();
                continue;
            } else {
                lines << line;
                line = piece;
            }
            // A single piece wider than the line: cut it between characters.
            if (measurer.widthMm(line, font) <= widthMm)
                continue;
            // The rest after each cut stays as the current line, so following pieces can join it;
            // fittingPrefix keeps at least one character, so the loop always advances.
            while (line.size() > 1) {
                const qsizetype keep = fittingPrefix(line, font, widthMm, measurer);
                if (keep >= line.size())
                    break;
                lines << line.left(keep);
                line = line.mid(keep);
            }
        }
        // Each paragraph ends by adding its last line, so an empty paragraph gives one empty line.
        lines << line;
    }
    for (QString &l : lines)
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    return lines;
}

} // namespace platform::report
