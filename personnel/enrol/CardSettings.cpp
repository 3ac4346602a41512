/*
 * Builds the card settings from the [Card] section, starting from the defaults of CardSettings and
 * replacing a value only when its ini text passes its check. The scramble text is parsed as one
 * unit, so a single bad field keeps all eleven defaults.
 */
#include "personnel/enrol/CardSettings.h"

#include "core/settings/AttIni.h"

#include <QRegularExpression>

namespace personnel {

namespace {

CardScramble parseScramble(const QString &text, const CardScramble &fallback)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The split drops empty fields, so "1,,2,..." counts fewer parts and falls back as a whole.
    if (parts.size() != 11)
        return fallback;
    CardScramble s;
    bool ok = true;
    // The lambdas record a failure in ok instead of returning early, so every field is read and
    // the result is decided once, at the end.
    auto shift = [&](int i) {
        bool good = false;
        const int v = parts[i].trimmed().toInt(&good);
        ok = ok && good && v >= 0 && v <= 7;
        return v;
    };
    auto byte = [&](int i) {
        bool good = false;
        const uint v = parts[i].trimmed().toUInt(&good, 16);
        ok = ok && good && v <= 0xFF;
        return std::uint8_t(v);
    };
    // Field order: right shifts at 0 to 2, left shifts at 3 and 4, right fixed bytes at 5 to 7,
    // left fixed bytes at 8 to 10; the defaults read "1,2,3,1,2,5A,3C,69,A5,C3,96".
    for (int i = 0; i < 3; ++i)
        s.rightShift[size_t(i)] = shift(i);
    for (int i = 0; i < 2; ++i)
        s.leftShift[size_t(i)] = shift(3 + i);
    for (int i = 0; i < 3; ++i) {
        s.rightFixed[size_t(i)] = byte(5 + i);
        s.leftFixed[size_t(i)] = byte(8 + i);
    }
    return ok ? s : fallback;
}

} // namespace

CardSettings LoadCardSettings(const platform::IniFile &ini)
{
    using namespace PersonnelSettings;
    CardSettings s;
    const QString cardKey = CardKey.read(ini).trimmed();
    // Exactly 12 hex digits after trimming, kept upper-case; anything else leaves the default.
    if (QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{12}$")).match(cardKey).hasMatch())
        s.cardKey = cardKey.toUpper();
    // Taken as written, with no trimming, unlike the card key and password.
    const QString qrKey = QRKey.read(ini);
    if (!qrKey.isEmpty())
        s.qrKey = qrKey;
    const QString password = TerminalPassword.read(ini).trimmed();
    if (!password.isEmpty())
        s.terminalPassword = password;
    // Always taken, so an empty value picks the first reader.
    s.reader = Reader.read(ini).trimmed();
    const int timeout = ExchangeTimeout.read(ini);
    if (timeout >= 1 && timeout <= 600)
        s.exchangeTimeoutSecs = timeout;
    s.scramble = parseScramble(Scramble.read(ini), s.scramble);
    return s;
}

CardSettings CurrentCardSettings()
{
    const auto ini = core::openAttIni();
    // Without an Att.ini the defaults are returned.
    return ini ? LoadCardSettings(*ini) : CardSettings{};
}

} // namespace personnel
