#pragma once

#include <QString>
#include <vector>

namespace core {

// One entry of the time-zone list that terminals are configured with: the names the operator sees
// and that column `timezone` of `FingerClient` stores.
struct WindowsZoneEntry {
    const char *keyName;  // also the standard-time name
    const char *display;  // "(UTC+08:00) Beijing, Chongqing, Hong Kong, Urumqi"
};

const std::vector<WindowsZoneEntry> &windowsZoneEntries();

} // namespace core
