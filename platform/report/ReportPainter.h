#pragma once

#include "platform/report/PreparedReport.h"

#include <QPageLayout>
#include <QString>

class QPainter;

namespace platform::report {

// The paper of a report for a printer or a PDF writer (no margins: items carry their own place).
QPageLayout pageLayoutOf(const PageSetup &page);

// Draws one prepared page with the painter's origin at the paper's corner, `pxPerMm` device
// pixels to the millimetre. Shared by the PDF writer, the printer and the preview.
void paintPage(QPainter &painter, const PreparedReport &report, int pageIndex, double pxPerMm);

// Writes every page into a PDF file. On failure returns false with the reason in `error`.
bool writePdf(const PreparedReport &report, const QString &path, QString *error = nullptr);

} // namespace platform::report
