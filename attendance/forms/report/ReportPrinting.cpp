/*
 * Prints a prepared report on a QPrinter page by page with the preview's page painter, using the
 * report's own page layout and the printer's chosen range.
 */
#include "attendance/forms/report/ReportPrinting.h"

#include "platform/report/PdfWriterHeap.h"
#include "platform/report/ReportPainter.h"

#include <QPainter>
#include <QPrinter>

namespace attendance {

bool printReport(const platform::report::PreparedReport &report, QPrinter &printer, QString *error)
{
    // Full-page mode puts the painter origin at the paper's corner rather than at the printable
    // area.
    printer.setFullPage(true);
    printer.setPageLayout(platform::report::pageLayoutOf(report.page));
    const int count = int(report.pages.size());
    int first = 0, last = count - 1;
    // Example: a 2-5 range on a 3-page report prints indices 1 to 2; a range starting at 0 prints
    // every page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = std::min(last, printer.toPage() - 1);
    }
    const platform::report::PdfWriterHeap heap; // the printer's output is Qt's PDF writer too
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        return false;
    }
    // Pixels per millimetre at the printer's resolution; for example, 1200 dpi gives about 47.2.
    const double pxPerMm = printer.resolution() / 25.4;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        platform::report::paintPage(painter, report, page, pxPerMm);
    }
    // A failure while finishing returns false without setting error.
    return painter.end();
}

} // namespace attendance
