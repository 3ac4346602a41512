#include "core/operators/InitialPassword.h"

#include "core/settings/SettingsKeys.h"

namespace core {

QString InitialOperatorPassword(const platform::IniFile &attIni)
{
    const QString password = attIni.readString(QLatin1String(SettingsKeys::System), QLatin1String(InitialPasswordKey),
                                               QLatin1String(DefaultInitialPassword));
    return password.isEmpty() ? QLatin1String(DefaultInitialPassword) : password;
}

} // namespace core
