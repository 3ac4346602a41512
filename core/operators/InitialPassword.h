#pragma once

#include "platform/IniFile.h"

#include <QString>

namespace core {

// The password a new operator, a reset operator and the shipped "admin" get: Att.ini
// [System] "InitialPassword", "407316" when missing or empty. README asks to change it.
inline constexpr char InitialPasswordKey[] = "InitialPassword";
inline constexpr char DefaultInitialPassword[] = "407316";

QString InitialOperatorPassword(const platform::IniFile &attIni);

} // namespace core
