#pragma once

#include "platform/IniFile.h"

#include <QString>

namespace core {

// The password a new operator, a reset operator and the shipped "admin" get: Att.ini
// [System] "InitialPassword", its default when missing or empty. README asks to change it.

QString InitialOperatorPassword(const platform::IniFile &attIni);

} // namespace core
