/*
 * Paints a picture stretched in nine pieces over the whole control. The setters store the picture
 * or one margin and ask for a repaint. rendered builds a transparent image the size of the control
 * from the pieces that platform::stretchBands returns, and paintEvent draws that image. Setting
 * the picture also sizes the control to the picture.
 */
#include "core/forms/GlfStretch.h"

#include "platform/StretchBands.h"

#include <QPainter>

namespace core {

TglfStretch::TglfStretch(QWidget *parent) : QWidget(parent)
{
    // No background of its own: the parent shows through.
    setAutoFillBackground(false);
}

void TglfStretch::setGglfimg(const QPixmap &picture)
{
    m_picture = picture;
    // A null picture leaves the control at its current size.
    if (!m_picture.isNull())
        resize(m_picture.size());
    update();
}

void TglfStretch::setGimgLeft(int value)
{
    m_left = value;
    update();
}

void TglfStretch::setGimgTop(int value)
{
    m_top = value;
    update();
}

void TglfStretch::setGimgRight(int value)
{
    m_right = value;
    update();
}

void TglfStretch::setGimgBottm(int value)
{
    m_bottom = value;
    update();
}

QImage TglfStretch::rendered() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // With no picture or an empty control, the result is an image that is transparent throughout.
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return image;
    QPainter painter(&image);
    // Each piece replaces what an earlier, overlapping piece drew, as a copy would.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each piece maps a source rectangle of the picture onto a target rectangle of the control.
    for (const platform::BandCopy &piece :
         platform::stretchBands(m_picture.size(), size(), QMargins(m_left, m_top, m_right, m_bottom)))
        painter.drawPixmap(piece.target, m_picture, piece.source);
    return image;
}

void TglfStretch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, rendered());
}

} // namespace core
