/*
 * Encodes and decodes the fixed-size big-endian number fields of the USB backup files: count
 * headers, password fields, card values, the flag byte and the verification-mode code. Each
 * encoder has a matching decoder. The password and card encoders return nothing when the text
 * cannot be stored without corrupting the field.
 */
#include "terminals/usb/BackupFields.h"

namespace terminals::usb {

namespace {

constexpr quint8 kPersonFlag = 0x40;
constexpr quint8 kAdministratorFlag = 0xC0;
constexpr quint8 kCardHighByteFlag = 0x10;
// AdministratorFromFlag compares with this: 0x40 and 0x50 are below 192 and read as a person, 0xC0
// and 0xD0 as an administrator.
constexpr quint8 kFirstAdministratorFlag = 192;
constexpr quint32 kNoCard = 0xFFFFFFFFu;

bool isDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Empty text is not digits, so callers handle the empty case first.
    return !text.isEmpty();
}

} // namespace

quint64 ReadBigEndian(QByteArrayView bytes, int offset, int size)
{
    quint64 value = 0;
    // Each byte shifts the value left by 8, e.g. bytes 01 02 03 with size 3 give 0x010203.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

void AppendBigEndian(QByteArray &out, quint64 value, int size)
{
    // Writes the low size bytes of value, most significant first; higher bytes are dropped.
    for (int i = size - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

QByteArray CountHeader(quint32 count)
{
    QByteArray out;
    // Counts above kMaxCount are clamped to fit the three header bytes.
    AppendBigEndian(out, qMin(count, kMaxCount), kCountHeaderBytes);
    return out;
}

quint32 ReadCountHeader(QByteArrayView header)
{
    return quint32(ReadBigEndian(header, 0, kCountHeaderBytes));
}

std::optional<QByteArray> EncodePasswordField(const QString &password, int fieldBytes)
{
    if (password.isEmpty())
        return QByteArray(fieldBytes, char(0xFF));
    // The digit count takes the top 4 bits: 6 digits need at most 20 bits of a 3-byte field, 8
    // digits at most 27 bits of a 4-byte one.
    const int maxDigits = fieldBytes == 4 ? 8 : 6;
    if (!isDigits(password) || password.size() > maxDigits)
        return std::nullopt;
    const quint64 value = password.toULongLong();
    const int valueBits = fieldBytes * 8 - 4;
    QByteArray out;
    // Example: "0123" in 3 bytes is 4 << 20 | 123, giving 40 00 7B, so the leading zero survives.
    AppendBigEndian(out, (quint64(password.size()) << valueBits) | value, fieldBytes);
    return out;
}

QString DecodePasswordField(QByteArrayView field)
{
    if (quint8(field[0]) == 0xFF)
        return {};
    const int bytes = int(field.size());
    const int digits = quint8(field[0]) >> 4;
    // The mask drops the count nibble; 40 00 7B gives 123 and 4 digits, "00000123" cut to "0123".
    const quint64 value = ReadBigEndian(field, 0, bytes) & ((quint64(1) << (bytes * 8 - 4)) - 1);
    QString text = QString::number(value);
    if (text.size() < digits)
        text.prepend(QStringLiteral("00000"));
    return text.right(digits);
}

std::optional<quint32> EncodeCardValue(const QString &card)
{
    if (card.isEmpty())
        return kNoCard;
    if (!isDigits(card))
        return std::nullopt;
    bool ok = false;
    const qulonglong value = card.toULongLong(&ok);
    // 0xFFFFFFFF and above are refused because that pattern means no card.
    if (!ok || value >= kNoCard) // all FF means "no card"
        return std::nullopt;
    // A card of zero is stored as no card and decodes to empty.
    return value == 0 ? kNoCard : quint32(value);
}

QString DecodeCardValue(quint32 value)
{
    return value == kNoCard ? QString() : QString::number(value);
}

quint8 FlagByte(bool administrator, quint32 cardValue)
{
    quint8 flag = administrator ? kAdministratorFlag : kPersonFlag;
    // Example: card 16777216 (0x01000000) sets 0x10, card 123 does not.
    if (cardValue != kNoCard && cardValue != 0 && (cardValue >> 24) != 0)
        flag |= kCardHighByteFlag;
    return flag;
}

bool AdministratorFromFlag(quint8 flag)
{
    return flag >= kFirstAdministratorFlag;
}

quint8 ModeCodeFromUserFlag(int userFlag, quint8 otherCode)
{
    // User flags 1 to 5 map to fixed codes and back; other flags get otherCode, and an unknown
    // code reads as flag 0.
    switch (userFlag) {
    case 1: return 16;
    case 2: return 3;
    case 3: return 8;
    case 4: return 2;
    case 5: return 24;
    default: return otherCode;
    }
}

int UserFlagFromModeCode(quint8 code)
{
    switch (code) {
    case 16: return 1;
    case 3: return 2;
    case 8: return 3;
    case 2: return 4;
    case 24: return 5;
    default: return 0;
    }
}

} // namespace terminals::usb
