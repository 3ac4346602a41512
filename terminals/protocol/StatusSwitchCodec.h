#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <array>
#include <optional>

namespace terminals {

// A time window of the status-switching tables.
struct SwitchWindow {
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    bool operator==(const SwitchWindow &) const = default;
};

// By rule slot (0x20/0x21): one window per weekday, Monday to Sunday, and the slot's status 0-15.
struct StatusSwitchSlot {
    std::array<SwitchWindow, 7> days{};
    int status = 0;
    bool operator==(const StatusSwitchSlot &) const = default;
};
inline constexpr int kSwitchSlots = 16;
// The 0x20 reply starts with the times themselves and has the status at data byte 28; the 0x21
// request has the slot in front and the status at byte 29. Nothing below 29 reply bytes.
std::optional<StatusSwitchSlot> DecodeStatusSwitchReply(QByteArrayView reply);
QByteArray StatusSwitchWriteRequest(int slot, const StatusSwitchSlot &s);

// By weekday (0x68/0x69, 0 = Sunday): eight windows, each with its own status 0-7 (none: no
// status selected, sent as five zero bytes).
struct WeekdaySwitchWindow {
    SwitchWindow times;
    std::optional<int> status;
    bool operator==(const WeekdaySwitchWindow &) const = default;
};
using WeekdaySwitch = std::array<WeekdaySwitchWindow, 8>;
// A reply for another weekday shows every window as 00:00 to 00:00 with the first status; a status
// byte above 7 selects none. Nothing below 41 reply bytes.
std::optional<WeekdaySwitch> DecodeWeekdaySwitchReply(QByteArrayView reply, int weekday);
QByteArray WeekdaySwitchWriteRequest(int weekday, const WeekdaySwitch &w);

} // namespace terminals
