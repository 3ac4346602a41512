#pragma once

#include <QImage>
#include <QString>

namespace testsupport {

// The text of the first QR code the decoder finds in the image; empty when none.
QString DecodeQr(const QImage &image);

} // namespace testsupport
