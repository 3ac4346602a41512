#pragma once

#include "platform/IniFile.h"

#include <memory>

namespace core {

// The settings file "Att.ini" of the program folder, owner-only.
QString attIniPath();
std::unique_ptr<platform::IniFile> openAttIni();

// [System] "SysCodePage": 950 or, for any other value, 936. Also sets the platform's code page.
int ReadSysCodePage(const platform::IniFile &ini);

} // namespace core
