/*
 * Turns an analysis grid's columns into a printed A4 table. visibleWidth sums the shown widths,
 * and gridOrientation picks the page orientation from that sum. gridTableSpec builds the fonts,
 * margins and columns. layoutGridPrint lays all rows out once for each column slice that
 * makeTableTemplates cuts from the spec, then joins the pages. An error or cancellation in any
 * slice stops the remaining slices.
 */
#include "attendance/reports/GridPrint.h"

namespace attendance {

namespace {

// Screen pixels (96 to the inch) to millimetres on paper.
constexpr double kMmPerPixel = 25.4 / 96.0;

} // namespace

int visibleWidth(const std::vector<GridColumn> &columns)
{
    int total = 0;
    for (const GridColumn &c : columns)
        if (c.visible)
            total += c.width;
    return total;
}

platform::report::Orientation gridOrientation(int visibleWidthPixels)
{
    // For example, 1015 % 725 = 290 prints landscape and 1016 % 725 = 291 prints portrait. The
    // rule repeats every 725 pixels, so 725 and 1450 both leave 0 and print landscape.
    return visibleWidthPixels % 725 <= 290 ? platform::report::Orientation::Landscape
                                           : platform::report::Orientation::Portrait;
}

platform::report::TableSpec gridTableSpec(const QString &title, const std::vector<GridColumn> &columns)
{
    using namespace platform::report;
    TableSpec spec;
    spec.title = title;
    spec.page.paper = Paper::A4;
    spec.page.orientation = gridOrientation(visibleWidth(columns));
    spec.page.margins = {5, 5, 5, 5};
    spec.titleFont = {QStringLiteral("宋体"), 14, true, false, true};
    spec.headingFont = {QStringLiteral("宋体"), 9, true};
    spec.cellFont = {QStringLiteral("Arial"), 9};
    spec.rowHeight = 6;
    for (const GridColumn &c : columns) {
        if (!c.visible)
            continue;
        TableColumn t;
        t.field = c.field;
        t.caption = c.caption;
        // A 96-pixel column becomes 25.4 mm on paper.
        t.widthMm = c.width * kMmPerPixel;
        t.checkMark = c.type == platform::FieldType::Boolean;
        // Text and memo fields align left and every other type aligns right. Boolean columns also
        // print as check marks.
        t.align = c.type == platform::FieldType::Text || c.type == platform::FieldType::Memo ? HAlign::Left : HAlign::Right;
        spec.columns.push_back(t);
    }
    return spec;
}

platform::report::LayoutResult layoutGridPrint(const QString &title, const std::vector<GridColumn> &columns,
                                               const platform::report::ReportDataSource &rows,
                                               const platform::report::TextMeasurer *measurer,
                                               const std::function<bool()> &cancelled)
{
    using namespace platform::report;
    LayoutResult all;
    bool first = true;
    // Each template holds one slice of the columns, and every slice lays out all the rows.
    for (const ReportTemplate &slice : makeTableTemplates(gridTableSpec(title, columns))) {
        LayoutRequest request;
        request.tmpl = &slice;
        request.data = &rows;
        request.measurer = measurer;
        request.cancelled = cancelled;
        LayoutResult part = layoutReport(request);
        // Pages from earlier slices stay in the result. The flags come from this slice, and the
        // later slices are not laid out.
        if (part.error || part.cancelled) {
            all.cancelled = part.cancelled;
            all.error = part.error;
            return all;
        }
        // The first slice's report is moved in whole, and later slices append their pages after
        // it.
        if (first)
            all.report = std::move(part.report);
        else
            all.report.append(part.report);
        first = false;
    }
    return all;
}

} // namespace attendance
