/*
 * Splits a TableSpec's columns into slices that fit the printable width and builds one
 * ReportTemplate per slice. sliceTemplate gives every slice the same title band, a PageHeader band
 * of framed captions and a MasterData band of framed cells, laid left to right in matching
 * rectangles.
 */
#include "platform/report/TableTemplate.h"

namespace platform::report {

namespace {

ReportTemplate sliceTemplate(const TableSpec &spec, const std::vector<TableColumn> &columns)
{
    ReportTemplate t;
    t.name = spec.title;
    t.page = spec.page;
    const double width = spec.page.printableWidth();
    // A 12-point title gives 12 × 0.3528 × 1.6 + 4 ≈ 10.8 mm, and the caption is 2 mm shorter than
    // its band.
    const double titleHeight = spec.titleFont.pointSize * 0.3528 * 1.6 + 4;

    Band title{BandKind::ReportTitle, QStringLiteral("ReportTitle1"), titleHeight};
    TextObject caption;
    caption.name = QStringLiteral("Title");
    caption.rect = QRectF(0, 0, width, titleHeight - 2);
    caption.text = spec.title;
    caption.font = spec.titleFont;
    caption.hAlign = HAlign::Center;
    title.objects.push_back(caption);

    Band heading{BandKind::PageHeader, QStringLiteral("PageHeader1"), spec.rowHeight};
    Band data{BandKind::MasterData, QStringLiteral("MasterData1"), spec.rowHeight};
    double x = 0;
    int n = 0;
    for (const TableColumn &c : columns) {
        TextObject head;
        head.name = QStringLiteral("Header%1").arg(n);
        head.rect = QRectF(x, 0, c.widthMm, spec.rowHeight);
        head.text = c.caption;
        head.font = spec.headingFont;
        head.hAlign = HAlign::Center;
        head.frame = Frame::all();
        heading.objects.push_back(head);

        TextObject cell;
        cell.name = QStringLiteral("Cell%1").arg(n);
        cell.rect = head.rect;
        // Each cell names its field in brackets and reuses its heading's rectangle, so values line
        // up under captions; check-mark cells are centred whatever the column's own alignment.
        cell.text = QLatin1Char('[') + c.field + QLatin1Char(']');
        cell.font = spec.cellFont;
        cell.hAlign = c.checkMark ? HAlign::Center : c.align;
        cell.frame = Frame::all();
        cell.checkMark = c.checkMark;
        data.objects.push_back(cell);
        x += c.widthMm;
        ++n;
    }
    t.bands = {title, heading, data};
    return t;
}

} // namespace

std::vector<ReportTemplate> makeTableTemplates(const TableSpec &spec)
{
    const double width = spec.page.printableWidth();
    std::vector<ReportTemplate> out;
    std::vector<TableColumn> slice;
    double used = 0;
    for (const TableColumn &c : spec.columns) {
        // A column closes the current slice only when the slice already holds one, so a column
        // wider than the page stands alone; the 0.01 absorbs rounding. With 180 mm printable and
        // widths 100, 90, 50: 100 + 90 > 180.01, giving slices {100} and {90, 50}.
        if (!slice.empty() && used + c.widthMm > width + 0.01) {
            out.push_back(sliceTemplate(spec, slice));
            slice.clear();
            used = 0;
        }
        slice.push_back(c);
        used += c.widthMm;
    }
    // With no columns this still yields one template, whose heading and data bands hold no
    // objects.
    if (!slice.empty() || out.empty())
        out.push_back(sliceTemplate(spec, slice));
    return out;
}

} // namespace platform::report
