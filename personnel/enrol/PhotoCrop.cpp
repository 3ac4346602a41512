/*
 * Turns a mouse drag over an image into a photo-shaped selection, cuts and resamples it to the
 * stored photo size, and encodes it. The path is PhotoSelection, then CropPhoto, then PhotoJpeg;
 * HasPhotoWidth checks only the width.
 */
#include "personnel/enrol/PhotoCrop.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cmath>

namespace personnel {

namespace {
int dotsPerMeter(int dpi)
{
    // 300 / 0.0254 = 11811.02, rounded to 11811.
    return int(std::lround(dpi / 0.0254));
}
} // namespace

QRect PhotoSelection(const QPoint &from, const QPoint &to, const QSize &image)
{
    const int left = std::clamp(std::min(from.x(), to.x()), 0, image.width());
    const bool up = to.y() < from.y();
    const int anchorY = std::clamp(from.y(), 0, image.height());
    int width = std::min(std::abs(to.x() - from.x()), image.width() - left);
    // Example: from (10,20) to (110,50) in a 400 x 300 image gives width 100 and height 140,
    // downward from y 20.
    int height = int(std::lround(width * photo::HeightPerWidth));
    const int room = up ? anchorY : image.height() - anchorY;
    if (height > room) { // too high: the height left decides
        height = room;
        // The same drag in a 400 x 100 image: room 80, so height 80 and width int(80 / 1.4) = 57.
        width = int(height / photo::HeightPerWidth);
    }
    return QRect(left, up ? anchorY - height : anchorY, width, height);
}

QImage CropPhoto(const QImage &image, const QRect &selection)
{
    const QRect inside = selection.intersected(image.rect());
    // A selection wholly outside the image gives a null image.
    if (inside.isEmpty())
        return {};
    QImage cut = image.copy(inside).scaledToWidth(photo::Width, Qt::SmoothTransformation);
    cut.setDotsPerMeterX(dotsPerMeter(photo::Dpi));
    cut.setDotsPerMeterY(dotsPerMeter(photo::Dpi));
    return cut;
}

QByteArray PhotoJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

bool HasPhotoWidth(const QImage &image)
{
    return image.width() == photo::Width;
}

} // namespace personnel
