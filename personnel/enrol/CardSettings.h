#pragma once

#include "personnel/settings/PersonnelSettings.h"
#include "platform/IniFile.h"

#include <QString>
#include <array>
#include <cstdint>

namespace personnel {

// The shifts and fixed bytes of the card password scrambling. They must be those of the
// terminals' card readers; the defaults only keep the layout working until they are set.
struct CardScramble {
    std::array<int, 3> rightShift{1, 2, 3};
    std::array<int, 2> leftShift{1, 2}; // for bytes 1 and 2; byte 0 has none
    std::array<std::uint8_t, 3> rightFixed{0x5A, 0x3C, 0x69};
    std::array<std::uint8_t, 3> leftFixed{0xA5, 0xC3, 0x96};
};

// Secrets of the cards and QR codes, read from Att.ini [Card]. Never written to a log.
struct CardSettings {
    QString cardKey = QString::fromLatin1(PersonnelSettings::CardKey.defaultValue); // every sector's key, 12 hex digits
    QString qrKey = QString::fromLatin1(PersonnelSettings::QRKey.defaultValue);     // AES key text of the QR payload
    // Used when the checked terminal has none.
    QString terminalPassword = QString::fromLatin1(PersonnelSettings::TerminalPassword.defaultValue);
    QString reader; // the PC/SC reader's name; empty: the first
    int exchangeTimeoutSecs = PersonnelSettings::ExchangeTimeout.defaultValue; // per call of the reader, 1 to 600
    CardScramble scramble;
};

// [Card] "CardKey", "QRKey", "TerminalPassword", "Reader", "ExchangeTimeout" and "Scramble" ("r0,r1,r2,l1,l2,f0,f1,f2,g0,g1,g2",
// shifts in decimal, fixed bytes in hex). A missing or malformed value keeps its default.
CardSettings LoadCardSettings(const platform::IniFile &ini);
// The settings of this program's Att.ini.
CardSettings CurrentCardSettings();

} // namespace personnel
