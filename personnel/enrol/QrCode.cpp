/*
 * Builds the QR code's text, encrypts it with the QR key, and draws the code as a black-on-white
 * image scaled into a box. The payload is five fields joined by CR LF; the encrypted form is hex
 * text, and that text is what gets encoded.
 */
#include "personnel/enrol/QrCode.h"

#include "core/security/Aes128.h"

#include <QRect>
#include <qrencode.h>

namespace personnel {

namespace {
constexpr int kQuietZone = 4;
}

QString QrPayload(const QString &mac, const QString &userid, const QString &password, const QString &terminalName,
                  qint64 unixSeconds)
{
    return QStringList{mac, userid, password, terminalName, QString::number(unixSeconds)}.join(QStringLiteral("\r\n"));
}

QString EncryptQrPayload(const QString &plain, const QString &keyText)
{
    core::AesKey key{};
    // The key is the first 16 UTF-8 bytes of the text; a shorter text leaves the rest of the key
    // zero.
    const QByteArray keyBytes = keyText.toUtf8().left(16);
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    return QString::fromLatin1(core::AesEncryptEcb(plain.toUtf8(), key).toHex());
}

QImage QrCodeImage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest size that holds the text; error correction M,
    // 8-bit mode, case-sensitive. Null when it cannot encode.
    QRcode *code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    // A four-module white border on each side, one pixel per module.
    const int side = code->width + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                image.setPixel(x + kQuietZone, y + kQuietZone, qRgb(0, 0, 0));
    QRcode_free(code);
    return image;
}

QRect QrDrawRect(const QSize &box, const QSize &image)
{
    if (image.isEmpty())
        return {};
    // scale = side / imageSide, applied in whole numbers so that an exact fit stays exact
    const bool byWidth = box.width() < box.height();
    const qint64 side = byWidth ? box.width() : box.height();
    const qint64 imageSide = byWidth ? image.width() : image.height();
    return QRect(0, 0, int(image.width() * side / imageSide), int(image.height() * side / imageSide));
}

} // namespace personnel
