/*
 * Locates and opens the program folder's Att.ini with owner-only permissions, and reads the system
 * code page setting, passing it on to the platform layer.
 */
#include "core/settings/AttIni.h"

#include "core/settings/CoreSettings.h"
#include "core/settings/SettingsKeys.h"
#include "platform/AppPaths.h"
#include "platform/TextCodec.h"

namespace core {

QString attIniPath()
{
    return platform::appFile(QString::fromLatin1(SettingsKeys::AttIniName));
}

std::unique_ptr<platform::IniFile> openAttIni()
{
    return std::make_unique<platform::IniFile>(attIniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int ReadSysCodePage(const platform::IniFile &ini)
{
    // Example: a stored 950 stays 950; 0, 1252 or a missing key become 936.
    const int cp = CoreSettings::SysCodePage.read(ini) == 950 ? 950 : 936;
    platform::setSystemCodePage(cp);
    return cp;
}

} // namespace core
