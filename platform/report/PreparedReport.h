#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <vector>

namespace platform::report {

// A report laid out into pages: positioned items in millimetres from the paper's corner, drawn
// in the order rectangles, texts, lines.
struct PreparedText {
    QRectF rect;
    QString text;   // lines already broken where the object wraps
    int font = 0;   // index into PreparedReport::fonts
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    QString unwrapped; // the text as written where the layout broke it into lines; else empty
};

struct PreparedLine {
    QLineF line;
    double width = 0.2;
};

struct PreparedRect {
    QRectF rect;
    QColor fill;
};

struct PreparedPage {
    std::vector<PreparedRect> rects;
    std::vector<PreparedText> texts;
    std::vector<PreparedLine> lines;
};

struct PreparedReport {
    PageSetup page;
    std::vector<FontSpec> fonts;
    std::vector<PreparedPage> pages;

    int fontIndex(const FontSpec &font); // adds the font when it is new
    // Appends another report's pages (same paper assumed), mapping its fonts.
    void append(const PreparedReport &other);
};

// A stable JSON text of the pages (numbers to 0.01 mm), for comparisons and tests.
QByteArray dumpPreparedReport(const PreparedReport &report);

} // namespace platform::report
