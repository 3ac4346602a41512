#pragma once

#include "platform/memtable/MemField.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TableTemplate.h"

#include <vector>

namespace attendance {

// A column of an analysis grid as the operator has it: the field it shows, its caption, its width
// on screen in pixels and whether it is shown, in the grid's order.
struct GridColumn {
    QString field;
    QString caption;
    int width = 0;
    bool visible = true;
    platform::FieldType type = platform::FieldType::Text;
};

// The width of the visible columns in pixels.
int visibleWidth(const std::vector<GridColumn> &columns);

// The printout's orientation by that width: landscape when it leaves a remainder of at most 290
// after dividing by 725 (a rule of the original program, kept: 725 and 200 print landscape,
// 500 and 1016 portrait).
platform::report::Orientation gridOrientation(int visibleWidthPixels);

// The printout of a grid: A4 with 5 mm margins in the orientation above, the title in 宋体 bold
// and underlined, the headings in 宋体 bold and framed, the cells in Arial and framed, the visible
// columns at their screen widths. Columns beyond the paper's width continue on further pages.
platform::report::TableSpec gridTableSpec(const QString &title, const std::vector<GridColumn> &columns);

// Lays the rows out with that table (every slice of columns in turn).
platform::report::LayoutResult layoutGridPrint(const QString &title, const std::vector<GridColumn> &columns,
                                               const platform::report::ReportDataSource &rows,
                                               const platform::report::TextMeasurer *measurer = nullptr,
                                               const std::function<bool()> &cancelled = {});

} // namespace attendance
