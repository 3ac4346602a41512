/*
 * Holds one pixmap and paints it over the whole widget with smooth scaling, without keeping its
 * aspect ratio.
 */
#include "core/forms/StretchedImage.h"

#include <QPainter>

namespace core {

TStretchedImage::TStretchedImage(QWidget *parent) : QWidget(parent)
{
}

bool TStretchedImage::loadFromFile(const QString &file)
{
    // Loaded into a local first, so that a failed load leaves the picture and the file name as
    // they were.
    QPixmap picture;
    if (file.isEmpty() || !picture.load(file))
        return false;
    m_picture = picture;
    m_file = file;
    update();
    return true;
}

void TStretchedImage::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The picture no longer comes from a file, so fileName() turns empty.
    m_file.clear();
    update();
}

void TStretchedImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), m_picture);
}

} // namespace core
