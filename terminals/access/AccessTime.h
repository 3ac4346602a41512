#pragma once

#include <QString>
#include <array>
#include <optional>

namespace terminals {

// The door time zones and access groups a door terminal holds: zones 1-32, groups 2-16; groups 0
// (always closed) and 1 (always open) are fixed and never stored or sent.
namespace access {
inline constexpr int kZoneCount = 32;
inline constexpr int kFirstGroup = 2;
inline constexpr int kLastGroup = 16;
inline constexpr int kClosedGroup = 0;
inline constexpr int kOpenGroup = 1;
inline constexpr int kZonesPerGroup = 4;
inline constexpr int kTimesPerZone = 14; // Monday begin, Monday end, ... Sunday end
} // namespace access

// A time text "HH:MM" as hour and minute; nothing for any other text.
struct AccessClock {
    int hour = 0;
    int minute = 0;
};
std::optional<AccessClock> ParseAccessTime(const QString &text);

// What is stored for an edited time: the text when it reads as a time, else "00:00".
QString StoredAccessTime(const QString &text);

// The database columns of the fourteen times, in the order a terminal takes them.
const std::array<QString, access::kTimesPerZone> &AccessTimeColumns();

} // namespace terminals
