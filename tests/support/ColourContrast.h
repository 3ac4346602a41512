#pragma once

#include <QColor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace testsupport {

// Contrast of two colours as the web's accessibility guidelines define it (1 to 21); text wants
// at least 4.5.
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a drawn text against what is drawn behind it, from two pictures of the same
// place: with the text and without it. The pixels that differ are the text's; its colour is the one
// that stands out most from the background at its place (edges are blends), and the result is its
// lowest contrast against any background pixel under the text. Nothing when no pixel differs.
inline std::optional<double> drawnTextContrast(const QImage &withText, const QImage &withoutText)
{
    std::vector<QColor> behind;
    QColor text;
    double standsOut = 0;
    for (int y = 0; y < std::min(withText.height(), withoutText.height()); ++y)
        for (int x = 0; x < std::min(withText.width(), withoutText.width()); ++x) {
            const QColor drawn = withText.pixelColor(x, y), background = withoutText.pixelColor(x, y);
            if (drawn.rgb() == background.rgb())
                continue;
            behind.push_back(background);
            if (const double c = contrast(drawn, background); c > standsOut) {
                standsOut = c;
                text = drawn;
            }
        }
    if (behind.empty())
        return std::nullopt;
    double lowest = 21;
    for (const QColor &background : behind)
        lowest = std::min(lowest, contrast(text, background));
    return lowest;
}

} // namespace testsupport
