#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace personnel {

// A person's photo: 150 pixels wide at 300 DPI, stored as JPEG. The selection that makes it is
// 1.4 times as high as wide (an identity photo of 150 x 210).
namespace photo {
constexpr int Width = 150;
constexpr int Dpi = 300;
constexpr double HeightPerWidth = 1.4;
} // namespace photo

// The selection spanned by two points, as high as the ratio asks for its width (the drag's
// horizontal extent decides), kept inside the image.
QRect PhotoSelection(const QPoint &from, const QPoint &to, const QSize &image);
// The image cut to the selection, resampled to 150 pixels wide (the height in proportion) and set
// to 300 DPI.
QImage CropPhoto(const QImage &image, const QRect &selection);
// The picture as stored: JPEG, with its resolution.
QByteArray PhotoJpeg(const QImage &image);
// Whether the picture may be saved as a photo.
bool HasPhotoWidth(const QImage &image);

} // namespace personnel
