/*
 * Owns a private copy of each result table, defined with the same columns as the program's, so a
 * run can fill them apart from the tables on screen. tables() gives the run their addresses. When
 * the run ends, handOver() swaps whole contents into the program's tables. swapRows() parks the
 * program's rows here and, called a second time, puts them back.
 */
#include "attendance/engine/ResultTableSet.h"

namespace attendance {

ResultTableSet::ResultTableSet()
{
    defineMemRecord2(m_memRecord2);
    defineMemRec2(m_memRec2);
    defineMemUClass(m_memUClass);
    defineMemAbnor(m_memAbnor);
    // MemStat starts with no columns because RunContext::buildStatColumns rebuilds them from the
    // leave classes, periods and work codes.
    m_memStat.define({}); // the run defines its columns
    defineMemDay(m_memDay);
    defineMemDayHour(m_memDayHour);
    defineMemDayList2(m_memDayList2);
}

ResultTables ResultTableSet::tables()
{
    return {&m_memRecord2, &m_memRec2, &m_memUClass, &m_memAbnor, &m_memStat, &m_memDay, &m_memDayHour, &m_memDayList2};
}

void ResultTableSet::handOver(const ResultTables &to)
{
    to.MemUClass->clearFilter();
    to.MemAbnor->clearFilter();
    to.MemStat->clearFilter();
    to.MemRecord2->swapContents(m_memRecord2);
    to.MemRec2->swapContents(m_memRec2);
    to.MemUClass->swapContents(m_memUClass);
    to.MemAbnor->swapContents(m_memAbnor);
    to.MemStat->swapContents(m_memStat);
    to.MemDay->swapContents(m_memDay);
    to.MemDayHour->swapContents(m_memDayHour);
    to.MemDayList2->swapContents(m_memDayList2);
}

void ResultTableSet::swapRows(const ResultTables &with)
{
    with.MemRecord2->swapRows(m_memRecord2);
    with.MemRec2->swapRows(m_memRec2);
    with.MemUClass->swapRows(m_memUClass);
    with.MemAbnor->swapRows(m_memAbnor);
    with.MemStat->swapRows(m_memStat);
    with.MemDay->swapRows(m_memDay);
    with.MemDayHour->swapRows(m_memDayHour);
    with.MemDayList2->swapRows(m_memDayList2);
}

} // namespace attendance
