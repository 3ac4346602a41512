/*
 * Scrambles bytes into pairs of capital letters with a key that changes after each byte, and
 * reverses it; the text overloads go through UTF-8 and Latin-1.
 */
#include "core/security/Scrambler.h"

namespace core {

namespace {

std::uint16_t advance(std::uint16_t k, std::uint8_t c)
{
    // The next key depends on the scrambled byte c in both directions, so a pair decodes correctly
    // only if every earlier pair decoded the same way.
    return std::uint16_t((std::uint32_t(std::uint16_t(k + c)) * ScrambleMultiplier + ScrambleAddend) & 0xFFFF);
}

} // namespace

QByteArray ScrambleText(const QByteArray &plain, std::uint16_t key)
{
    QByteArray out;
    out.reserve(plain.size() * 2);
    std::uint16_t k = key;
    for (const char ch : plain) {
        const auto c = std::uint8_t(std::uint8_t(ch) ^ (k >> 8));
        k = advance(k, c);
        // Example: c = 200 gives 'A' + 7 and 'A' + 18, the pair HS; any byte yields a first letter
        // from A to J.
        out.append(char('A' + c / 26));
        out.append(char('A' + c % 26));
    }
    return out;
}

QByteArray UnscrambleText(const QByteArray &scrambled, std::uint16_t key)
{
    QByteArray out;
    out.reserve(scrambled.size() / 2);
    std::uint16_t k = key;
    for (int i = 0; i + 1 < scrambled.size(); i += 2) {
        // Letters are not validated: any character takes part through its code.
        const int first = std::uint8_t(scrambled[i]) - 'A';
        const int second = std::uint8_t(scrambled[i + 1]) - 'A';
        const auto c = std::uint8_t((26 * first + second) & 0xFF);
        out.append(char(c ^ (k >> 8)));
        k = advance(k, c);
    }
    return out;
}

QString ScrambleText(const QString &plain, std::uint16_t key)
{
    return QString::fromLatin1(ScrambleText(plain.toUtf8(), key));
}

QString UnscrambleText(const QString &scrambled, std::uint16_t key)
{
    return QString::fromUtf8(UnscrambleText(scrambled.toLatin1(), key));
}

} // namespace core
