#pragma once

#include "terminals/protocol/UtilityCodec.h"

#include <QString>
#include <array>
#include <vector>

namespace platform {
class IniFile;
}

namespace terminals {

// The bell list kept on this computer: "MachineInfo.dat" [RingTime], keys "RingTime<n>" (time text,
// empty = free) and "RingWeek<n>" (weekday mask, 0 = free) for slots 1-30.
QString MachineInfoPath(); // "MachineInfo.dat" in the program folder

struct RingTimeList {
    std::vector<BellRow> rows;
    int firstFreeSlot = 31; // the first slot found free while loading; 31 when all thirty were used
};
// Loading stops at the first slot whose time is empty or whose mask is 0.
RingTimeList LoadRingTimes(const platform::IniFile &file);
// Slot n gets row n; the slots after the list are written free.
bool SaveRingTimes(platform::IniFile &file, const std::vector<BellRow> &rows);

// A bell time as the editor holds it ("7:30" or "07:30"), as "HH:MM"; empty when it is no time of day.
QString NormalBellTime(const QString &text);

enum class AddBellResult { Added, InvalidTime, Full, Duplicate };
// Adds the editor's bell at the end of the list unless its time is invalid, the list holds thirty
// bells or the same time is listed already.
AddBellResult AddBell(std::vector<BellRow> &rows, const QString &time, int weekdays);

// The weekday check boxes run Monday to Sunday; the mask has Sunday 1, Monday 2 ... Saturday 64.
using WeekdayChecks = std::array<bool, 7>;
int WeekdayMask(const WeekdayChecks &mondayFirst);
WeekdayChecks WeekdayChecksOf(int mask);

} // namespace terminals
