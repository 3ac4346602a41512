#pragma once

#include "core/settings/Setting.h"
#include "core/settings/SettingsKeys.h"

// The keys of Att.ini that the terminal code alone owns, with their types and defaults.
namespace terminals::TerminalSettings {

using core::IntSetting;
using core::StringSetting;
using core::SettingsKeys::CommSetting;

// The password a session logs on with when the terminal has none of its own.
inline constexpr StringSetting DefaultCommPwd{CommSetting, "DefaultCommPwd", "68093"};
// The largest CSV read from a USB disk; 0 or less keeps the built-in cap.
inline constexpr IntSetting UsbCsvMaxMB{CommSetting, "UsbCsvMaxMB", 0};
// Minutes a firmware update waits for the terminal; 0 or less means the default.
inline constexpr IntSetting FirmwareTimeout{CommSetting, "FirmwareTimeout", 10};

} // namespace terminals::TerminalSettings
