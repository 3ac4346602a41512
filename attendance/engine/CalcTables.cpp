/*
 * Defines the calculation's memory tables when the object is built and again on demand, and hands
 * out pointers to all of them for callers that walk every table.
 */
#include "attendance/engine/CalcTables.h"

namespace attendance {

CalcTables::CalcTables()
{
    // Defining in the constructor means the tables already have their columns before any installer
    // receives them.
    define();
}

void CalcTables::define()
{
    defineMemRec(MemRec);
    defineMemRec2(MemRec2);
    defineMemClass(MemClass);
    defineMemTab(MemTab);
    defineMemTabTemp(MemTabTemp);
    defineMemUClass(MemUClass);
    defineMemRecord(MemRecord);
    defineMemRecord2(MemRecord2);
    defineMemAbnor(MemAbnor);
    defineMemDay(MemDay);
    defineMemDayList(MemDayList);
    defineMemDayHour(MemDayHour);
    defineMemDayList2(MemDayList2);
    defineMemUser(MemUser);
    MemStat.define({}); // the statistics run defines its columns
}

std::vector<platform::AbstractMemTable *> CalcTables::all()
{
    return {&MemRec,   &MemRec2, &MemClass,   &MemTab,     &MemTabTemp,  &MemUClass, &MemRecord,
            &MemRecord2, &MemAbnor, &MemDay, &MemDayList, &MemDayHour, &MemDayList2, &MemUser, &MemStat};
}

} // namespace attendance
