/*
 * Paints every page of a shared prepared report stacked vertically at a zoom, with a 12 px grey
 * margin around and between the pages. Sizes come from the paper size in millimetres times
 * pxPerMm. setReport and setZoom therefore recompute sizeHint and resize the widget, so an
 * enclosing scroll area follows. toWidget is the single mapping from page millimetres to widget
 * pixels, used both by paintEvent and by callers that scroll to a mark.
 */
#include "attendance/forms/report/ReportPagesView.h"

#include "platform/report/ReportPainter.h"

#include <QPaintEvent>
#include <QPainter>

namespace attendance {

namespace {

constexpr int kGap = 12; // pixels around and between pages

} // namespace

ReportPagesView::ReportPagesView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

void ReportPagesView::setReport(std::shared_ptr<const platform::report::PreparedReport> report)
{
    m_report = std::move(report);
    m_markPage = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportPagesView::setZoom(double zoom)
{
    // Zoom stays between 0.1 and 8.0; a computed fit of 0 or below becomes 0.1.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    updateGeometry();
    // updateGeometry informs any layout, and resize applies the new size directly.
    resize(sizeHint());
    update();
}

void ReportPagesView::setMark(int page, const QRectF &rectMm)
{
    m_markPage = page;
    m_mark = rectMm;
    update();
}

double ReportPagesView::pxPerMm() const
{
    // 96 dpi over 25.4 mm per inch, about 3.78 px per mm at zoom 1.0.
    return 96.0 / 25.4 * m_zoom;
}

QSizeF ReportPagesView::pagePixels() const
{
    if (!m_report)
        return {};
    return m_report->page.paperSize() * pxPerMm();
}

QPointF ReportPagesView::toWidget(int page, const QPointF &mm) const
{
    const QSizeF size = pagePixels();
    // Page n starts n page heights plus n gaps below the first. Example: at zoom 1 with 297 mm
    // pages (about 1122.5 px), page 1 starts at y = 12 + 1134.5 = 1146.5.
    return QPointF(kGap, kGap + page * (size.height() + kGap)) + mm * pxPerMm();
}

QSize ReportPagesView::sizeHint() const
{
    if (!m_report)
        return {200, 200};
    const QSizeF size = pagePixels();
    const int pages = int(m_report->pages.size());
    // Height is pages × (page + gap) plus the top gap, and fractional widths truncate to whole
    // pixels.
    return QSize(int(size.width()) + 2 * kGap, int(pages * (size.height() + kGap)) + kGap);
}

void ReportPagesView::paintEvent(QPaintEvent *event)
{
    if (!m_report)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size = pagePixels();
    for (int i = 0; i < int(m_report->pages.size()); ++i) {
        const QPointF origin = toWidget(i, {0, 0});
        const QRectF paper(origin, size);
        // Pages outside the exposed rectangle are skipped, so scrolling repaints only visible
        // pages.
        if (!paper.intersects(event->rect()))
            continue;
        painter.fillRect(paper, Qt::white);
        painter.save();
        painter.translate(origin);
        // The clip keeps page content off the grey gaps.
        painter.setClipRect(QRectF(QPointF(0, 0), size));
        platform::report::paintPage(painter, *m_report, i, pxPerMm());
        if (i == m_markPage) {
            // The mark is stored in millimetres and scaled at paint time, so it stays on its box
            // after a zoom change.
            const QRectF r(m_mark.topLeft() * pxPerMm(), m_mark.size() * pxPerMm());
            painter.fillRect(r, QColor(255, 200, 0, 110));
        }
        painter.restore();
    }
}

} // namespace attendance
