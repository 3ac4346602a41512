/*
 * Builds the 1120-hex-digit card record from a CardPerson. Each of the eight parts is produced as
 * hex, then padded on the right with zeros to its width in cardpart::Widths, so that each part
 * starts at a fixed offset. Both password parts pass through CardPasswordField and then
 * ScrambleCardPassword, keyed by the first four bytes of finger 1's template.
 */
#include "personnel/enrol/CardRecord.h"

#include "platform/TextCodec.h"

#include <functional>

namespace personnel {

namespace {

QString padded(QString text, int width)
{
    return text.leftJustified(width, QLatin1Char('0'));
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString hexByte(int value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// The longest prefix of the text whose encoding fits in maxBytes, never half a character.
QByteArray cutOnCharacter(const QString &text, int maxBytes, const std::function<QByteArray(const QString &)> &encode)
{
    QByteArray best;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is taken whole, so the encoder never sees half a character.
        const int next = text.at(i).isHighSurrogate() && i + 1 < text.size() ? i + 2 : i + 1;
        const QByteArray candidate = encode(text.left(next));
        // Each longer prefix is encoded again, and the first one over the limit ends the search.
        // With 3-byte UTF-8 characters and a limit of 64 bytes, 21 characters (63 bytes) are kept.
        if (candidate.size() > maxBytes)
            break;
        best = candidate;
        i = next;
    }
    return best;
}

int verifyCode(int index)
{
    switch (index) {
    case 1: return 1;
    case 3: return 2;
    default: return 0;
    }
}

} // namespace

QString CardPasswordField(const QString &password)
{
    bool ok = false;
    const uint value = password.toUInt(&ok);
    // The length digit is taken mod 10, and the value's hex is cut to its last 5 digits. "1234"
    // gives "4004D2", "1234567" (0x12D687) gives "72D687", and an empty password gives "000000".
    return QString::number(password.size() % 10) + QStringLiteral("%1").arg(ok ? value : 0, 5, 16, QLatin1Char('0')).toUpper().right(5);
}

QString ScrambleCardPassword(const QString &sixDigits, const QByteArray &keyBytes, const CardScramble &c)
{
    const QByteArray d = QByteArray::fromHex(sixDigits.toLatin1());
    std::uint8_t k[4] = {0, 0, 0, 0};
    // Missing key bytes stay 0, and missing digit bytes are XORed as 0, so a short key or text
    // still gives 6 digits.
    for (int i = 0; i < 4 && i < keyBytes.size(); ++i)
        k[i] = std::uint8_t(keyBytes[i]);
    QByteArray out(3, '\0');
    for (int i = 0; i < 3; ++i) {
        const int right = (k[i] >> c.rightShift[size_t(i)]) ^ c.rightFixed[size_t(i)];
        int left = k[i + 1] ^ c.leftFixed[size_t(i)];
        if (i > 0)
            left <<= c.leftShift[size_t(i - 1)];
        const std::uint8_t key = std::uint8_t((right + left) & 0xFF);
        out[i] = char(std::uint8_t(i < d.size() ? d[i] : 0) ^ key);
    }
    return hex(out);
}

QString BuildCardRecord(const CardPerson &p, const CardScramble &c)
{
    const QByteArray key = p.finger1.left(4);
    // Bit 1 stands for finger 1 and bit 2 for finger 2: 0 means none, 3 means both.
    const int fingers = (p.finger1.isEmpty() ? 0 : 1) + (p.finger2.isEmpty() ? 0 : 2);
    const QString id = p.userid.rightJustified(8, QLatin1Char('0'));
    const QDate birthday = p.birthday.isValid() ? p.birthday : QDate(1899, 12, 30);

    QString part[8];
    part[0] = hex(id.toLatin1());
    part[1] = ScrambleCardPassword(CardPasswordField(p.password), key, c) + hexByte(p.administrator ? 1 : 0)
            + hexByte(verifyCode(p.verifyIndex)) + hexByte(p.group) + QString::number(fingers);
    // The 8 + 10 + 10 + 4 digits fill part 2's width of 32 exactly.
    part[2] = birthday.toString(QStringLiteral("yyyyMMdd")) + p.now.toString(QStringLiteral("yyyyMMddHH"))
            + QStringLiteral("2020010101") + QStringLiteral("R153");
    part[3] = hex(cutOnCharacter(p.name, cardpart::Widths[3] / 2,
                                 [](const QString &t) { return platform::encodeText(t, platform::systemEncoding()); }));
    part[4] = hex(cutOnCharacter(p.name, cardpart::Widths[4] / 2, [](const QString &t) { return t.toUtf8(); }));
    part[5] = ScrambleCardPassword(CardPasswordField(p.terminalPassword), key, c);
    part[6] = hex(p.finger1.left(192));
    part[7] = hex(p.finger2.left(192));
    QString record;
    for (int i = 0; i < 8; ++i)
        record += padded(part[i], cardpart::Widths[i]);
    return record;
}

} // namespace personnel
