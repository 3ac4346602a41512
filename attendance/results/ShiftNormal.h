#pragma once

#include "attendance/engine/EngineData.h"
#include "attendance/engine/UnitConversion.h"
#include "attendance/engine/MemoryTables.h"
#include "personnel/params/AttParams.h"

#include <vector>

// Declaring one evaluated shift normal attendance after all: its findings cleared and their share
// taken out of the person's totals, by the statistics run's own rules and conversions.
namespace attendance {

struct ShiftNormalParams {
    ItemRules rules;
    personnel::TBasePar basePar;
    std::vector<HolidayRow> holidays; // in BDate order, reaching the shift's day

    static ShiftNormalParams current(std::vector<HolidayRow> holidays); // BasePar and StatRules now
};

// The shift may be made normal: it has a finding, no leave, is no overtime shift and has no work code.
bool canSetShiftNormal(const TMemUClassRow &row);

enum class ShiftNormalResult { Done, Refused, NoPerson };

// Makes visible row `shiftRow` of MemUClass normal and adjusts the person's MemStat row (found by
// the exact user id). A row that may not be made normal (a second click on it) is refused and
// nothing changes; without the person's totals nothing changes either.
ShiftNormalResult SetShiftNormal(TMemUClass &shifts, int shiftRow, TMemStat &stat,
                                 const ShiftNormalParams &params);

} // namespace attendance
