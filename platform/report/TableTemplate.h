#pragma once

#include "platform/report/ReportTemplate.h"

#include <vector>

namespace platform::report {

// A plain table printed without a designed template: a title, a heading row on every page and one
// framed row per data row.
struct TableColumn {
    QString field;
    QString caption;
    double widthMm = 20;
    bool checkMark = false; // a Boolean column
    HAlign align = HAlign::Left;
};

struct TableSpec {
    QString title;
    PageSetup page;
    FontSpec titleFont;
    FontSpec headingFont;
    FontSpec cellFont;
    double rowHeight = 6;
    std::vector<TableColumn> columns;
};

// One template per slice of columns that fits the printable width (a column wider than the page
// stands alone); printed one after the other they show every column. No columns: one template
// with the title alone.
std::vector<ReportTemplate> makeTableTemplates(const TableSpec &spec);

} // namespace platform::report
