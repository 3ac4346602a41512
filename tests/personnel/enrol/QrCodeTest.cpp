// The QR payload: its lines, the cipher and a round trip through a decoder.

#include "core/security/Aes128.h"
#include "personnel/enrol/QrCode.h"
#include "support/QtPrinters.h"
#include "support/enrol/QrDecode.h"

#include <QRect>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

using namespace personnel;

// OpenSSL's AES-128-ECB decryption without padding.
QByteArray decrypt(const QByteArray &cipher, const QByteArray &key16)
{
    // Tests the QR enrolment code. QrPayload joins its fields with CRLF, and EncryptQrPayload
    // encrypts the text with AES-128-ECB over zero-filled 16-byte blocks and returns lowercase
    // hex. QrCodeImage draws that hex, and QrDrawRect fits the drawing into a given size. The
    // local decrypt undoes the cipher with OpenSSL, so the tests check the cipher by another
    // implementation, and a test decoder reads the drawn image back.
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, reinterpret_cast<const unsigned char *>(key16.constData()), nullptr);
    // The payload is zero-filled to whole blocks rather than PKCS#7 padded. With padding left on,
    // EVP_DecryptFinal_ex would treat the last block's bytes as padding and fail or strip them.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // One extra block of room, since OpenSSL may write up to a block more than the input.
    QByteArray out(cipher.size() + 16, '\0');
    int n = 0, tail = 0;
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                      reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()));
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    return out.left(n + tail);
}

TEST(QrCode, PayloadLinesAreJoinedByCrLf)
{
    EXPECT_EQ(QrPayload("00-1a-2b-3c-4d-5e", "42", "1234", QString::fromUtf8("大门"), 1765532460),
              QString::fromUtf8("00-1a-2b-3c-4d-5e\r\n42\r\n1234\r\n大门\r\n1765532460"));
}

TEST(QrCode, CipherIsLowerCaseHexOfZeroFilledBlocks)
{
    const QString hex = EncryptQrPayload(QStringLiteral("0123456789abcdefX"), QStringLiteral("Brisk0Fennel7Tq2"));
    // 17 bytes round up to two 16-byte blocks, 32 bytes, which is 64 hex characters.
    ASSERT_EQ(hex.size(), 64) << "17 bytes make two blocks";
    EXPECT_EQ(hex, hex.toLower());
    QByteArray expected("X");
    expected.append(QByteArray(15, '\0'));
    EXPECT_EQ(decrypt(QByteArray::fromHex(hex.toLatin1()), "Brisk0Fennel7Tq2"), QByteArray("0123456789abcdef") + expected);
    // A short key is zero filled, a long one cut at 16 bytes.
    EXPECT_EQ(EncryptQrPayload("a", "short"), EncryptQrPayload("a", QString("short") + QString(11, QChar(0))));
    EXPECT_EQ(EncryptQrPayload("a", "Brisk0Fennel7Tq2-more"), EncryptQrPayload("a", "Brisk0Fennel7Tq2"));
}

TEST(QrCode, DrawnCodeDecodesAndDecrypts)
{
    // The fields include non-ASCII text, so the round trip also checks the UTF-8 encoding.
    const QString plain = QrPayload("00-1a-2b-3c-4d-5e", "9001", "654321", QString::fromUtf8("Gate 东"), 1765532460);
    const QString hex = EncryptQrPayload(plain, QStringLiteral("Brisk0Fennel7Tq2"));
    const QImage code = QrCodeImage(hex);
    ASSERT_FALSE(code.isNull());
    // At one pixel per module the four-module quiet zone is white, and the finder pattern starts
    // at (4, 4).
    EXPECT_EQ(code.pixel(0, 0), qRgb(255, 255, 255)) << "quiet zone";
    EXPECT_EQ(code.pixel(4, 4), qRgb(0, 0, 0)) << "a finder pattern's corner";
    const QImage shown = code.scaled(code.size() * 4); // a decoder wants more than a pixel a module
    const QString read = testsupport::DecodeQr(shown);
    ASSERT_EQ(read, hex);
    QByteArray bytes = decrypt(QByteArray::fromHex(read.toLatin1()), "Brisk0Fennel7Tq2");
    // Strips the zero fill before comparing. This works because the plain text ends in a digit,
    // not a NUL.
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    EXPECT_EQ(QString::fromUtf8(bytes), plain);
}

TEST(QrCode, DrawingScalesByTheNarrowerSide)
{
    // The square's side is the narrower side of the area: 200 of 200 x 300.
    EXPECT_EQ(QrDrawRect(QSize(200, 300), QSize(45, 45)), QRect(0, 0, 200, 200));
    EXPECT_EQ(QrDrawRect(QSize(300, 100), QSize(45, 45)), QRect(0, 0, 100, 100));
    // 33 modules in 100 pixels still fill all 100, so the side is not rounded down to a whole
    // number of pixels per module.
    EXPECT_EQ(QrDrawRect(QSize(100, 100), QSize(33, 33)), QRect(0, 0, 100, 100));
}

} // namespace
