/*
 * Reads the initial password from Att.ini, falling back to the setting's built-in default when the
 * stored value is empty.
 */
#include "core/operators/InitialPassword.h"

#include "core/settings/CoreSettings.h"

namespace core {

QString InitialOperatorPassword(const platform::IniFile &attIni)
{
    const QString password = CoreSettings::InitialPassword.read(attIni);
    return password.isEmpty() ? QString::fromLatin1(CoreSettings::InitialPassword.defaultValue) : password;
}

} // namespace core
