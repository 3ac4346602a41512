/*
 * Finds the first QR code in an image with zbar's C interface: the image is turned to 8-bit gray
 * and packed row by row, a scanner with every symbology off but QR runs over it, and the first
 * symbol's bytes come back as UTF-8, empty when none decodes.
 */
#include "support/enrol/QrDecode.h"

#include <zbar.h>

namespace testsupport {

QString DecodeQr(const QImage &image)
{
    using namespace zbar; // the C interface, declared in this namespace for C++
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    QByteArray pixels;
    // Copied row by row since a QImage line may be padded past its width, while the frame expects
    // exactly width bytes per row.
    for (int y = 0; y < gray.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
    zbar_image_scanner_t *scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_t *frame = zbar_image_create();
    zbar_image_set_format(frame, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(frame, unsigned(gray.width()), unsigned(gray.height()));
    zbar_image_set_data(frame, pixels.constData(), unsigned(pixels.size()), nullptr);
    QString text;
    if (zbar_scan_image(scanner, frame) > 0) {
        const zbar_symbol_t *symbol = zbar_image_first_symbol(frame);
        text = QString::fromUtf8(zbar_symbol_get_data(symbol), int(zbar_symbol_get_data_length(symbol)));
    }
    zbar_image_destroy(frame);
    zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace testsupport
