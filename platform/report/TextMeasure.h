#pragma once

#include "platform/report/ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QStringList>
#include <memory>

namespace platform::report {

// How wide texts are in millimetres: the layout breaks wrapped texts with it.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double widthMm(const QString &text, const FontSpec &font) const = 0;
    virtual double lineHeightMm(const FontSpec &font) const = 0;
};

// Measures with the installed fonts (the families of templates mapped as ReportFonts says).
// One per thread: it keeps the metrics of the fonts it has seen.
class FontMetricsMeasurer : public TextMeasurer {
public:
    FontMetricsMeasurer();
    ~FontMetricsMeasurer() override;
    double widthMm(const QString &text, const FontSpec &font) const override;
    double lineHeightMm(const FontSpec &font) const override;

private:
    struct Cache;
    std::unique_ptr<Cache> m_cache;
};

// The font a wrapped text is laid out in: its own, or one made smaller (to three quarters of its
// size, at least 6 points) while a word of the text is wider than the width, so that a word is
// cut only when it cannot fit even then.
FontSpec fontFittingWords(const QString &text, const FontSpec &font, double widthMm, const TextMeasurer &measurer);

// The lines of a text broken to a width: at line breaks, between words, and between CJK characters;
// a word longer than the width is broken between its characters.
QStringList wrapText(const QString &text, const FontSpec &font, double widthMm, const TextMeasurer &measurer);

} // namespace platform::report
