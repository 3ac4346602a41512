/*
 * Builds the command bytes that a PC/SC reader takes for Mifare Classic cards, and interprets the
 * replies, without any reader involved. Each builder returns a new QByteArray, and block numbers
 * are cut to their low byte, so block 256 is sent as 0.
 */
#include "personnel/enrol/CardApdu.h"

#include <QRegularExpression>

namespace personnel::cardapdu {

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray fromHex(const QString &hex, int byteCount)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9A-Fa-f]*$"));
    // QByteArray::fromHex skips characters that are not hex digits, so the length and the digits
    // are checked first. A 12-character text containing a 'G' gives an empty key rather than a
    // short one.
    if (hex.size() != qsizetype(byteCount) * 2 || !digits.match(hex).hasMatch())
        return {};
    return QByteArray::fromHex(hex.toLatin1());
}

// A record digit as a nibble. The record also carries plain letters (its "R153" mark): those
// keep the nibble an unchecked hex conversion gives them ('R' is B), the same on every card.
int nibble(QChar c)
{
    const int code = c.toUpper().unicode();
    // For example, '7' gives 7, 'f' and 'F' give 15, and 'R' gives 27 & 0x0F = 11.
    return (code >= 'A' ? code - 'A' + 10 : code - '0') & 0x0F;
}

} // namespace

QByteArray GetSerial()
{
    return bytes({0xFF, 0xCA, 0x00, 0x00, 0x00});
}

QByteArray LoadKey(const QByteArray &key)
{
    return bytes({0xFF, 0x82, 0x00, 0x00, 0x06}) + key;
}

QByteArray AuthenticateKeyA(int block)
{
    return bytes({0xFF, 0x86, 0x00, 0x00, 0x05, 0x01, 0x00, block & 0xFF, 0x60, 0x00});
}

QByteArray ReadBlock(int block)
{
    return bytes({0xFF, 0xB0, 0x00, block & 0xFF, kBlockBytes});
}

QByteArray UpdateBlock(int block, const QByteArray &data)
{
    return bytes({0xFF, 0xD6, 0x00, block & 0xFF, kBlockBytes}) + data;
}

QByteArray Beep()
{
    // LED and buzzer control: one short beep.
    return bytes({0xFF, 0x00, 0x40, 0x00, 0x04, 0x01, 0x00, 0x01, 0x01});
}

QByteArray KeyFromHex(const QString &hex)
{
    return fromHex(hex, 6);
}

QByteArray BlockFromDigits(const QString &digits)
{
    if (digits.size() != qsizetype(kBlockBytes) * 2)
        return {};
    QByteArray out;
    for (int i = 0; i < digits.size(); i += 2)
        out.append(char(nibble(digits.at(i)) << 4 | nibble(digits.at(i + 1))));
    return out;
}

bool Succeeded(const QByteArray &response)
{
    // The last two bytes must be 90 and 00. A reply shorter than two bytes fails.
    return response.size() >= 2 && quint8(response.at(response.size() - 2)) == 0x90 && response.back() == 0;
}

QByteArray Payload(const QByteArray &response)
{
    return response.size() >= 2 ? response.left(response.size() - 2) : QByteArray();
}

quint32 SerialFromUid(const QByteArray &uid)
{
    if (uid.size() < 4)
        return 0;
    quint32 serial = 0;
    for (int i = 3; i >= 0; --i)
        serial = (serial << 8) | quint8(uid.at(i));
    return serial;
}

bool AtrAllowsTypeA(const QByteArray &atr)
{
    static const QByteArray storageCard = QByteArray::fromHex("A000000306");
    const qsizetype at = atr.indexOf(storageCard);
    // With no marker, or with the marker at the very end and no standard byte after it, no
    // standard is named, so type A is allowed.
    if (at < 0 || at + storageCard.size() >= atr.size())
        return true;
    const int standard = quint8(atr.at(at + storageCard.size()));
    return standard >= 0x01 && standard <= 0x03;
}

QString ForLog(const QByteArray &apdu)
{
    // A load-key command shows only its five header bytes followed by "<key>", so the key bytes
    // never reach the log.
    if (apdu.size() > 5 && quint8(apdu.at(0)) == 0xFF && quint8(apdu.at(1)) == 0x82)
        return QString::fromLatin1(apdu.left(5).toHex(' ').toUpper()) + QStringLiteral(" <key>");
    return QString::fromLatin1(apdu.toHex(' ').toUpper());
}

} // namespace personnel::cardapdu
