#pragma once

#include "attendance/engine/MemoryTables.h"

#include <vector>

namespace attendance {

// The calculation's memory tables: what the last statistics run or reload left for the result
// pages, the reports and the exports, and the tables of the schedule preview and of transfers.
// The program makes one and hands it to the installers that show or fill them.
class CalcTables {
public:
    CalcTables(); // every table defined
    CalcTables(const CalcTables &) = delete;
    CalcTables &operator=(const CalcTables &) = delete;

    // Defines the tables, each emptied, in their fixed order.
    void define();

    TMemRec MemRec{QStringLiteral("MemRec")}, MemRec2{QStringLiteral("MemRec2")};
    TMemClass MemClass{QStringLiteral("MemClass")};
    TMemTab MemTab{QStringLiteral("MemTab")}, MemTabTemp{QStringLiteral("MemTabTemp")};
    TMemUClass MemUClass{QStringLiteral("MemUClass")};
    TMemRecord MemRecord{QStringLiteral("MemRecord")}, MemRecord2{QStringLiteral("MemRecord2")};
    TMemAbnor MemAbnor{QStringLiteral("MemAbnor")};
    TMemDay MemDay{QStringLiteral("MemDay")};
    TMemDayList MemDayList{QStringLiteral("MemDayList")}, MemDayList2{QStringLiteral("MemDayList2")};
    TMemDayHour MemDayHour{QStringLiteral("MemDayHour")};
    TMemUser MemUser{QStringLiteral("MemUser")};
    TMemStat MemStat{QStringLiteral("MemStat")};

    // The tables in their definition order, MemStat last.
    std::vector<platform::AbstractMemTable *> all();
};

} // namespace attendance
