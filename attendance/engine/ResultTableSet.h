#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Result tables of one run's own, defined as the program's CalcTables: a run on a worker fills
// these, never the program's, and they are handed over on the user-interface thread when it ends.
class ResultTableSet {
public:
    ResultTableSet();
    ResultTableSet(const ResultTableSet &) = delete;
    ResultTableSet &operator=(const ResultTableSet &) = delete;

    ResultTables tables();

    // Swaps every table's contents (fields, rows) with the given tables' (the program's CalcTables); their
    // views see the new rows at once. As a run in place would, it clears the filters of MemUClass,
    // MemAbnor and MemStat there; the other tables keep theirs. The previous contents end up here.
    void handOver(const ResultTables &to);
    // Exchanges every table's rows with the given tables', which keep their fields, filters and
    // views: once to set their rows aside here, once more to give them back unchanged.
    void swapRows(const ResultTables &with);

private:
    TMemRecord m_memRecord2{QStringLiteral("MemRecord2")};
    TMemRec m_memRec2{QStringLiteral("MemRec2")};
    TMemUClass m_memUClass{QStringLiteral("MemUClass")};
    TMemAbnor m_memAbnor{QStringLiteral("MemAbnor")};
    TMemStat m_memStat{QStringLiteral("MemStat")};
    TMemDay m_memDay{QStringLiteral("MemDay")};
    TMemDayHour m_memDayHour{QStringLiteral("MemDayHour")};
    TMemDayList m_memDayList2{QStringLiteral("MemDayList2")};
};

} // namespace attendance
