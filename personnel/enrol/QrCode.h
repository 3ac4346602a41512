#pragma once

#include <QImage>
#include <QString>

namespace personnel {

// The five lines a G9T terminal reads from a person's QR code, joined by CR LF: the terminal's
// hardware address, the Userid, the password, the terminal's name and the time in seconds since
// 1970-01-01 UTC.
QString QrPayload(const QString &mac, const QString &userid, const QString &password, const QString &terminalName,
                  qint64 unixSeconds);

// The payload's UTF-8 bytes enciphered with AES-128 ECB (the key text's first 16 bytes, zero
// filled; the last block zero filled) as lower-case hex.
QString EncryptQrPayload(const QString &plain, const QString &keyText);

// The QR code of the text, one pixel per module with a quiet zone of 4 modules, black on white,
// error correction level M. A null image when the text cannot be encoded.
QImage QrCodeImage(const QString &text);

// The rectangle the code is drawn into inside a box: from the top-left corner, scaled by the
// narrower side, cut to whole pixels.
QRect QrDrawRect(const QSize &box, const QSize &image);

} // namespace personnel
