#pragma once

#include <QImage>
#include <QWidget>

namespace personnel {

// A picture at a zoom of 1 to 500 % with a selection of the photo's proportions: a drag outside
// the selection draws a new one, a drag inside moves it; the wheel zooms.
class PhotoView : public QWidget {
    Q_OBJECT
public:
    explicit PhotoView(QWidget *parent = nullptr);

    void setImage(const QImage &image); // clears the selection
    const QImage &image() const { return m_image; }
    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    void setSelection(const QRect &imageRect);
    QRect selection() const { return m_selection; } // in image pixels; empty when none

    QSize sizeHint() const override;

signals:
    void zoomChanged(int percent); // by the wheel

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QPoint toImage(const QPoint &widgetPoint) const;

    QImage m_image;
    int m_zoom = 100;
    QRect m_selection;
    QPoint m_dragStart;
    QRect m_dragFrom;
    bool m_moving = false;
    bool m_dragging = false;
};

} // namespace personnel
