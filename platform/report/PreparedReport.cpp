/*
 * Keeps a prepared report's font list free of duplicates and joins reports by renumbering their
 * fonts. It also writes a JSON dump with one item to a line and coordinates rounded to hundredths
 * of a millimetre, so two layouts can be compared as text. The dump leaves out line widths and
 * unwrapped texts, so those never show in a comparison.
 */
#include "platform/report/PreparedReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace platform::report {

namespace {

// Adding 0.0 turns the negative zero that rounding can give, as for -0.001, into 0, so the dump
// never shows -0.
double round2(double v) { return std::round(v * 100.0) / 100.0 + 0.0; }

QJsonArray rectArray(const QRectF &r)
{
    return {round2(r.x()), round2(r.y()), round2(r.width()), round2(r.height())};
}

QString alignText(HAlign h, VAlign v)
{
    // The arrays are indexed by the enum values and rely on them running 0 to 2 in this order.
    static const char *hs[] = {"left", "center", "right"};
    static const char *vs[] = {"top", "center", "bottom"};
    return QLatin1String(hs[int(h)]) + QLatin1Char('/') + QLatin1String(vs[int(v)]);
}

} // namespace

int PreparedReport::fontIndex(const FontSpec &font)
{
    // This is a linear search by equality: an existing font gives its index, and a new one is
    // appended at the end.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font)
            return int(i);
    fonts.push_back(font);
    return int(fonts.size()) - 1;
}

void PreparedReport::append(const PreparedReport &other)
{
    std::vector<int> map;
    // map[i] is this report's index for the other report's font i. For example, the other's fonts
    // [B, A] appended to [A] give the map [1, 0].
    for (const FontSpec &f : other.fonts)
        map.push_back(fontIndex(f));
    // Each page is taken as a copy, so its font indexes are rewritten without changing the other
    // report.
    for (PreparedPage page : other.pages) {
        for (PreparedText &t : page.texts)
            t.font = map[std::size_t(t.font)];
        pages.push_back(std::move(page));
    }
}

QByteArray dumpPreparedReport(const PreparedReport &report)
{
    // One item to a line, so that a difference shows where it is.
    const auto compact = [](const QJsonValue &v) {
        // A value that is neither an array nor an object is written as an empty object.
        return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    };
    QByteArray out = "{\n";
    const QSizeF size = report.page.paperSize();
    out += "  \"paper\": " + compact(QJsonArray{round2(size.width()), round2(size.height())}) + ",\n";
    out += "  \"fonts\": [\n";
    for (std::size_t i = 0; i < report.fonts.size(); ++i) {
        const FontSpec &f = report.fonts[i];
        QString style;
        if (f.bold) style += QLatin1Char('B');
        if (f.italic) style += QLatin1Char('I');
        if (f.underline) style += QLatin1Char('U');
        // The style letters combine, so bold italic is written as "BI". A comma follows every font
        // but the last.
        out += "    " + compact(QJsonArray{f.family, f.pointSize, style}) + (i + 1 < report.fonts.size() ? ",\n" : "\n");
    }
    out += "  ],\n  \"pages\": [\n";
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        QList<QByteArray> items;
        // Items are listed in drawing order: rectangles, then texts, then lines.
        for (const PreparedRect &r : page.rects)
            items << compact(QJsonObject{{"rect", rectArray(r.rect)}, {"fill", r.fill.name()}});
        for (const PreparedText &t : page.texts)
            items << compact(QJsonObject{{"text", t.text}, {"at", rectArray(t.rect)}, {"font", t.font},
                                         {"align", alignText(t.hAlign, t.vAlign)}});
        for (const PreparedLine &l : page.lines)
            items << compact(QJsonObject{{"line", QJsonArray{round2(l.line.x1()), round2(l.line.y1()),
                                                             round2(l.line.x2()), round2(l.line.y2())}}});
        out += "    [\n";
        for (int i = 0; i < items.size(); ++i)
            out += "      " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
        out += p + 1 < report.pages.size() ? "    ],\n" : "    ]\n";
    }
    out += "  ]\n}\n";
    return out;
}

} // namespace platform::report
