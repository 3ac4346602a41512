/*
 * Exports a prepared report as one spreadsheet sheet. A first pass collects each text box's left
 * edge and its top edge into sorted maps keyed in tenths of a millimetre; tops are offset by page
 * index times paper height so pages stack. The maps are then numbered into column and row indices.
 * Column widths and row heights come from the gaps between neighbouring edges, and a second pass
 * writes each text into its cell, plain numbers as numbers.
 */
#include "platform/report/ReportSheet.h"

#include "platform/spreadsheet/XlsxWriter.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

namespace platform::report {

namespace {

// Positions closer than this share a row or column.
qint64 key(double mm) { return qint64(std::llround(mm * 10)); }

// Widths in characters are millimetres divided by this: 20 mm gives about 10.8.
constexpr double kMmPerChar = 1.852;  // Excel's character width at 96 dpi
constexpr double kPointsPerMm = 72.0 / 25.4;

QVariant cellValue(const QString &text)
{
    // An optional minus, no leading zero, at most 15 integer digits and an optional fraction:
    // "12.50" becomes 12.5, while "00123", "+5" or "1e5" stay text.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.[0-9]+)?$"));
    if (number.match(text).hasMatch())
        return text.toDouble();
    return text;
}

} // namespace

bool writePreparedXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    const double pageHeight = report.page.paperSize().height();
    std::map<qint64, double> columnEdges; // left -> widest box starting there
    std::map<qint64, double> rowEdges;    // top -> tallest box starting there
    for (std::size_t p = 0; p < report.pages.size(); ++p)
        for (const PreparedText &t : report.pages[p].texts) {
            // Only the last column uses this widest width; the others take the gap to the next
            // edge.
            double &w = columnEdges[key(t.rect.left())];
            w = std::max(w, t.rect.width());
            // A box at top 20 mm on page index 1 of A4 portrait sits at 317 mm, key 3170.
            double &h = rowEdges[key(t.rect.top() + double(p) * pageHeight)];
            h = std::max(h, t.rect.height());
        }
    std::map<qint64, int> columnOf, rowOf;
    // Map order is ascending, so columns number left to right and rows top to bottom; the size is
    // read before the new entry is added, so the first index is 0.
    for (const auto &[k, w] : columnEdges)
        columnOf.emplace(k, int(columnOf.size()));
    for (const auto &[k, h] : rowEdges)
        rowOf.emplace(k, int(rowOf.size()));

    spreadsheet::XlsxWriter book(path);
    book.addSheet(QStringLiteral("Report"));
    for (auto it = columnEdges.begin(); it != columnEdges.end(); ++it) {
        const auto next = std::next(it);
        // Edges at 10 and 40 mm give a 30 mm column, about 16.2 characters.
        const double mm = next == columnEdges.end() ? it->second : (next->first - it->first) / 10.0;
        book.setColumnWidth(columnOf[it->first], std::max(1.0, mm / kMmPerChar));
    }
    for (auto it = rowEdges.begin(); it != rowEdges.end(); ++it) {
        const auto next = std::next(it);
        // A row is no taller than the gap to the next row's top, so a tall box does not push the
        // rows below it apart.
        const double mm = next == rowEdges.end() ? it->second : std::min(it->second, (next->first - it->first) / 10.0);
        book.setRowHeight(rowOf[it->first], std::max(1.0, mm * kPointsPerMm));
    }
    for (std::size_t p = 0; p < report.pages.size(); ++p)
        for (const PreparedText &t : report.pages[p].texts) {
            const FontSpec &font = report.fonts[std::size_t(t.font)];
            spreadsheet::CellFormat format;
            format.bold = font.bold;
            // A text the layout broke into lines goes in as written: the cell wraps it to its width.
            const QString &text = t.unwrapped.isEmpty() ? t.text : t.unwrapped;
            // The cell wraps when the text holds line breaks or when the layout wrapped it.
            format.wrap = text.contains(QLatin1Char('\n')) || !t.unwrapped.isEmpty();
            format.align = t.hAlign == HAlign::Center ? spreadsheet::CellFormat::Align::Center
                         : t.hAlign == HAlign::Right  ? spreadsheet::CellFormat::Align::Right
                                                      : spreadsheet::CellFormat::Align::Default;
            // Cells are found with the same keys as in the first pass.
            book.writeValue(rowOf[key(t.rect.top() + double(p) * pageHeight)], columnOf[key(t.rect.left())],
                            cellValue(text), format);
        }
    // Closing writes the file and reports any failure through `error`.
    return book.close(error);
}

} // namespace platform::report
