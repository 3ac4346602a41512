#pragma once

#include "attendance/engine/RunContext.h"

namespace attendance {

// Result tables of one run's own, defined as the data module's: a run on a worker fills these,
// never the data module's, and they are handed over on the user-interface thread when it ends.
class ResultTableSet {
public:
    ResultTableSet();
    ResultTableSet(const ResultTableSet &) = delete;
    ResultTableSet &operator=(const ResultTableSet &) = delete;

    ResultTables tables();

    // Swaps every table's contents (fields, rows) with the given tables' (the data module's); their
    // views see the new rows at once. As a run in place would, it clears the filters of MemUClass,
    // MemAbnor and MemStat there; the other tables keep theirs. The previous contents end up here.
    void handOver(const ResultTables &to);

private:
    core::TMemRecord m_memRecord2{QStringLiteral("MemRecord2")};
    core::TMemRec m_memRec2{QStringLiteral("MemRec2")};
    core::TMemUClass m_memUClass{QStringLiteral("MemUClass")};
    core::TMemAbnor m_memAbnor{QStringLiteral("MemAbnor")};
    core::TMemStat m_memStat{QStringLiteral("MemStat")};
    core::TMemDay m_memDay{QStringLiteral("MemDay")};
    core::TMemDayHour m_memDayHour{QStringLiteral("MemDayHour")};
    core::TMemDayList m_memDayList2{QStringLiteral("MemDayList2")};
};

} // namespace attendance
