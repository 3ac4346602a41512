/*
 * Answers the repository queries from the public row vectors, and every query first calls touch so
 * that a beforeQuery hook can watch it or make it fail. Per-person queries keep the rows whose
 * Userid matches exactly and whose date or time falls in the requested range, then stable_sort
 * them into a fixed order, so storage order only settles ties. classSlots and autoPeriods join
 * through findPeriod and drop rows whose Timeid has no period. punches reads a per-person index of
 * row positions, which it rebuilds whenever the size of punchRows differs from the size it last
 * indexed.
 */
#include "attendance/engine/MemoryAttendanceRepository.h"

#include <algorithm>

namespace attendance {

namespace {

bool numericIdLess(const Person &a, const Person &b)
{
    return a.Userid.toDouble() < b.Userid.toDouble();
}

} // namespace

void MemoryAttendanceRepository::touch(const char *query)
{
    // An exception thrown by the hook leaves the query before any result is built.
    if (beforeQuery)
        beforeQuery(query);
}

const Period *MemoryAttendanceRepository::findPeriod(int timeid) const
{
    // Returns the first period with the Timeid. The pointer points into timeTable and stays valid
    // only until that vector reallocates.
    for (const Period &p : timeTable)
        if (p.Timeid == timeid)
            return &p;
    return nullptr;
}

std::vector<Person> MemoryAttendanceRepository::personById(const QString &userid)
{
    touch("personById");
    std::vector<Person> out;
    // The match compares strings, so "007" and "7" are different people. Every duplicate row is
    // returned in storage order, and an unknown id gives an empty vector.
    for (const Person &p : people)
        if (p.Userid == userid)
            out.push_back(p);
    return out;
}

std::vector<Person> MemoryAttendanceRepository::peopleOfDepartments(const QList<int> &deptIds)
{
    touch("peopleOfDepartments");
    std::vector<Person> out;
    // QList::contains scans deptIds once for each person, and an empty list matches nobody.
    for (const Person &p : people)
        if (deptIds.contains(p.Deptid))
            out.push_back(p);
    // The sort is stable, so people whose ids read as the same number keep their storage order.
    std::stable_sort(out.begin(), out.end(), numericIdLess);
    return out;
}

std::vector<ShiftAssignment> MemoryAttendanceRepository::assignments(const QString &userid, DayNumber from, DayNumber to)
{
    touch("assignments");
    std::vector<ShiftAssignment> out;
    // Inclusive overlap of [BeginDate, EndDate] with [from, to]. With from=10 and to=20, an
    // assignment of 5..10 is kept and one of 21..30 is dropped.
    for (const UsershiftRow &r : usershifts)
        if (r.Userid == userid && r.assignment.BeginDate <= to && r.assignment.EndDate >= from)
            out.push_back(r.assignment);
    // Latest BeginDate first, then latest EndDate, then lowest Schid.
    std::stable_sort(out.begin(), out.end(), [](const ShiftAssignment &a, const ShiftAssignment &b) {
        if (a.BeginDate != b.BeginDate)
            return a.BeginDate > b.BeginDate;
        if (a.EndDate != b.EndDate)
            return a.EndDate > b.EndDate;
        return a.Schid < b.Schid;
    });
    return out;
}

std::vector<ClassSlot> MemoryAttendanceRepository::classSlots(int schid)
{
    touch("classSlots");
    std::vector<ClassSlot> out;
    const ScheduleRow *schedule = nullptr;
    // No break, so when several schedules share the Schid the last one wins. With none, the slots
    // keep ClassSlot's own defaults for name, cycles and units.
    for (const ScheduleRow &s : schedules)
        if (s.Schid == schid)
            schedule = &s;
    for (const SchtimeRow &t : schtimes) {
        if (t.Schid != schid)
            continue;
        const Period *p = findPeriod(t.Timeid);
        // A schedule time whose Timeid is missing from timeTable gives no slot.
        if (!p)
            continue;
        ClassSlot slot;
        slot.Schid = schid;
        if (schedule) {
            slot.Schname = schedule->Schname;
            slot.Cycles = schedule->Cycles;
            slot.Units = schedule->Units;
        }
        slot.beginday = t.BeginDay;
        slot.period = *p;
        out.push_back(std::move(slot));
    }
    // Slots are ordered by their day in the cycle, then by Timeid.
    std::stable_sort(out.begin(), out.end(), [](const ClassSlot &a, const ClassSlot &b) {
        return a.beginday != b.beginday ? a.beginday < b.beginday : a.period.Timeid < b.period.Timeid;
    });
    return out;
}

std::vector<HolidayRow> MemoryAttendanceRepository::holidays(DayNumber from, DayNumber to)
{
    touch("holidays");
    std::vector<HolidayRow> out;
    // Both ends of the range are inclusive.
    for (const HolidayRow &h : holidayRows)
        if (h.BDate >= from && h.BDate <= to)
            out.push_back(h);
    std::stable_sort(out.begin(), out.end(), [](const HolidayRow &a, const HolidayRow &b) { return a.BDate < b.BDate; });
    return out;
}

std::vector<TempShiftRow> MemoryAttendanceRepository::tempShifts(const QString &userid, DayNumber from, DayNumber to)
{
    touch("tempShifts");
    std::vector<TempShiftRow> out;
    // WorkDate must lie in [from, to], both ends included.
    for (const UserTempshiftRow &r : tempshiftRows)
        if (r.Userid == userid && r.shift.WorkDate >= from && r.shift.WorkDate <= to)
            out.push_back(r.shift);
    std::stable_sort(out.begin(), out.end(), [](const TempShiftRow &a, const TempShiftRow &b) {
        return a.WorkDate != b.WorkDate ? a.WorkDate < b.WorkDate : a.Timeid < b.Timeid;
    });
    return out;
}

std::vector<Period> MemoryAttendanceRepository::periods()
{
    touch("periods");
    // Sorts a copy, so timeTable itself keeps its storage order.
    std::vector<Period> out = timeTable;
    std::stable_sort(out.begin(), out.end(), [](const Period &a, const Period &b) { return a.Timeid < b.Timeid; });
    return out;
}

std::vector<Period> MemoryAttendanceRepository::autoPeriods(const QString &userid)
{
    touch("autoPeriods");
    std::vector<Period> out;
    // No sort: the result follows storage order. Duplicate rows give duplicate periods, and an
    // unknown Timeid is skipped.
    for (const UserAutoClassRow &r : autoClassRows)
        if (r.Userid == userid)
            if (const Period *p = findPeriod(r.Timeid))
                out.push_back(*p);
    return out;
}

std::vector<PunchRow> MemoryAttendanceRepository::punches(const QString &userid, Seconds from, Seconds to)
{
    touch("punches");
    // The starting value size_t(-1) forces a first build, even when punchRows is empty. An edit
    // that keeps the row count does not trigger a rebuild.
    if (m_indexedPunches != punchRows.size()) {
        m_punchIndex.clear();
        for (std::size_t i = 0; i < punchRows.size(); ++i)
            m_punchIndex[punchRows[i].Userid].push_back(i);
        m_indexedPunches = punchRows.size();
    }
    std::vector<PunchRow> out;
    // QHash::value returns an empty vector for a person without punches.
    for (std::size_t i : m_punchIndex.value(userid)) {
        const PunchRow &p = punchRows[i];
        if (p.Checktime >= from && p.Checktime <= to)
            out.push_back(p);
    }
    // Stable, so punches at the same Checktime keep their storage order.
    std::stable_sort(out.begin(), out.end(), [](const PunchRow &a, const PunchRow &b) { return a.Checktime < b.Checktime; });
    return out;
}

std::vector<LeaveRecord> MemoryAttendanceRepository::leaves(const QString &userid, DayNumber from, DayNumber to)
{
    touch("leaves");
    std::vector<LeaveRecord> out;
    for (const LeaveRecord &l : leaveRows)
        if (l.Userid == userid && l.BeginTime < startOfDay(to + 1) && l.EndTime >= startOfDay(from))
            out.push_back(l);
    // Ordered by Lsh rather than by time.
    std::stable_sort(out.begin(), out.end(), [](const LeaveRecord &a, const LeaveRecord &b) { return a.Lsh < b.Lsh; });
    return out;
}

std::vector<LeaveClassRow> MemoryAttendanceRepository::leaveClasses()
{
    touch("leaveClasses");
    // Every row is returned unfiltered, in storage order.
    return leaveClassRows;
}

std::vector<WorkCodeRow> MemoryAttendanceRepository::workCodes()
{
    touch("workCodes");
    return workCodeRows;
}

void MemoryAttendanceRepository::prepareSqlMemStat()
{
    touch("prepareSqlMemStat");
    // Each statistics run starts from an empty sqlMemStat, and insertSqlMemStat then appends rows
    // in call order.
    sqlMemStat.clear();
}

void MemoryAttendanceRepository::insertSqlMemStat(const SqlMemStatRow &row)
{
    touch("insertSqlMemStat");
    sqlMemStat.push_back(row);
}

} // namespace attendance
