#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportData.h"
#include "platform/report/TemplateFile.h"

#include <QDateTime>
#include <functional>

namespace platform::report {

class TextMeasurer;

struct LayoutRequest {
    const ReportTemplate *tmpl = nullptr;
    // The rows; nullptr: no data at all (names nobody answers for show empty, e.g. in the editor).
    const ReportDataSource *data = nullptr;
    ValueCallback values;                 // asked first for every name
    QDateTime now;                        // [DATE] and [TIME]
    const TextMeasurer *measurer = nullptr;
    std::function<bool()> cancelled;      // optional, asked between rows
};

struct LayoutResult {
    PreparedReport report;
    TemplateError error;   // the object and the name or expression at fault; `file` left empty
    bool cancelled = false;
};

// Lays the rows out into pages: the report title on the first page, the page header at the top of
// every page, group headers where their field changes (kept with the group's first row, printed
// again on a continuing page when the band says so), one master-data band per row, group footers
// with the group's sums, the report summary, and the page footer at the foot of every page.
// Aggregates in a group header or footer cover the group, elsewhere the whole report.
// A pure function of its request: it touches no widget and no database, so it may run on a worker
// thread while nothing changes the data source.
LayoutResult layoutReport(const LayoutRequest &request);

} // namespace platform::report
