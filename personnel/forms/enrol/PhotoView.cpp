/*
 * Shows a picture at a percentage zoom and lets the mouse draw or drag a selection kept in image
 * pixels. Press decides between moving and drawing, move updates the selection, and release
 * applies the last point and ends the drag.
 */
#include "personnel/forms/enrol/PhotoView.h"

#include "personnel/enrol/PhotoCrop.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace personnel {

PhotoView::PhotoView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(false);
}

void PhotoView::setImage(const QImage &image)
{
    m_image = image;
    m_selection = {};
    updateGeometry();
    adjustSize();
    update();
}

void PhotoView::setZoom(int percent)
{
    m_zoom = std::clamp(percent, 1, 500);
    updateGeometry();
    adjustSize();
    update();
}

void PhotoView::setSelection(const QRect &r)
{
    m_selection = r.intersected(m_image.rect());
    update();
}

QSize PhotoView::sizeHint() const
{
    return m_image.isNull() ? QSize(100, 100) : m_image.size() * m_zoom / 100;
}

QPoint PhotoView::toImage(const QPoint &p) const
{
    // For example, at 150 % the widget point (300, 450) is the image pixel (200, 300). The zoom is
    // clamped to at least 1, so the division is defined.
    return p * 100 / m_zoom;
}

void PhotoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_image.isNull())
        return;
    const double scale = m_zoom / 100.0;
    p.scale(scale, scale);
    p.drawImage(0, 0, m_image);
    if (m_selection.isEmpty())
        return;
    QRegion outside(m_image.rect());
    outside -= QRegion(m_selection);
    p.setClipRegion(outside);
    p.fillRect(m_image.rect(), QColor(0, 0, 0, 96)); // marks what the crop leaves out
    p.setClipping(false);
    p.setPen(QPen(Qt::white, 0, Qt::DashLine));
    // Width 0 draws a one-pixel line at any zoom, and the adjustment keeps the outline on the
    // selection's own last row and column.
    p.drawRect(m_selection.adjusted(0, 0, -1, -1));
}

void PhotoView::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull() || event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_dragStart = toImage(event->position().toPoint());
    m_moving = m_selection.contains(m_dragStart);
    // A move is measured from the press against this copy, so moves do not add up.
    m_dragFrom = m_selection;
}

void PhotoView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint at = toImage(event->position().toPoint());
    if (m_moving) {
        QRect moved = m_dragFrom.translated(at - m_dragStart);
        // Keeps the selection inside the picture: in a picture 400 wide, a selection 150 wide
        // dragged to left 300 stops at 250.
        moved.moveLeft(std::clamp(moved.left(), 0, std::max(0, m_image.width() - moved.width())));
        moved.moveTop(std::clamp(moved.top(), 0, std::max(0, m_image.height() - moved.height())));
        m_selection = moved;
    } else {
        m_selection = PhotoSelection(m_dragStart, at, m_image.size());
    }
    update();
}

void PhotoView::mouseReleaseEvent(QMouseEvent *event)
{
    // The release point counts as a last move.
    mouseMoveEvent(event);
    m_dragging = false;
}

void PhotoView::wheelEvent(QWheelEvent *event)
{
    const int step = event->angleDelta().y() > 0 ? 10 : -10;
    setZoom(m_zoom + step);
    emit zoomChanged(m_zoom);
}

} // namespace personnel
