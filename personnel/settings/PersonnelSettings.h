#pragma once

#include "core/settings/Setting.h"

// The keys of Att.ini that personnel alone owns, with their types and defaults.
namespace personnel::PersonnelSettings {

using core::IntSetting;
using core::StringSetting;

// [Card]: secrets of the cards and QR codes (see CardSettings).
inline constexpr char Card[] = "Card";
inline constexpr StringSetting CardKey{Card, "CardKey", "3C9A71E05B4D"};
inline constexpr StringSetting QRKey{Card, "QRKey", "Brisk0Fennel7Tq2"};
inline constexpr StringSetting TerminalPassword{Card, "TerminalPassword", "529361"};
inline constexpr StringSetting Reader{Card, "Reader", ""};
inline constexpr StringSetting Scramble{Card, "Scramble", ""};
inline constexpr IntSetting ExchangeTimeout{Card, "ExchangeTimeout", 5}; // seconds per call of the reader

} // namespace personnel::PersonnelSettings
