/*
 * Caches reference data read through the repository. Each schedule's slots are prepared on first
 * request, all periods are read once and ordered by Timeid, and each holiday list is kept for its
 * last requested range. A period is prepared once, so its times are parsed once and an unreadable
 * column is recorded in it rather than parsed again.
 */
#include "attendance/engine/ReferenceCache.h"

#include <algorithm>

namespace attendance {

PreparedPeriod preparePeriod(const Period &p)
{
    PreparedPeriod out;
    out.row = p;
    const PeriodTimesResult r = readPeriodTimes(p.Intime, p.Outtime, p.BIntime, p.EIntime, p.BOuttime, p.EOuttime);
    out.times = r.times;
    out.badColumn = r.badColumn;
    return out;
}

const std::vector<PreparedSlot> &ReferenceCache::scheduleSlots(int schid)
{
    auto it = m_slots.find(schid);
    if (it != m_slots.end())
        return it->second;
    std::vector<PreparedSlot> prepared;
    for (const ClassSlot &s : m_repo.classSlots(schid))
        prepared.push_back({s.Schid, s.Schname, s.Cycles, s.Units, s.beginday, preparePeriod(s.period)});
    // emplace returns the inserted element. References to unordered_map elements survive
    // rehashing, so the returned reference stays usable.
    return m_slots.emplace(schid, std::move(prepared)).first->second;
}

void ReferenceCache::loadPeriods()
{
    if (m_periodsLoaded)
        return;
    // m_periodOrder points into m_periods, which is filled only in this one load, so the pointers
    // stay valid.
    for (const Period &p : m_repo.periods())
        m_periods.emplace(p.Timeid, preparePeriod(p));
    m_periodOrder.clear();
    for (auto &[id, p] : m_periods)
        m_periodOrder.push_back(&p);
    std::sort(m_periodOrder.begin(), m_periodOrder.end(),
              [](const PreparedPeriod *a, const PreparedPeriod *b) { return a->row.Timeid < b->row.Timeid; });
    m_periodsLoaded = true;
}

const PreparedPeriod *ReferenceCache::period(int timeid)
{
    loadPeriods();
    auto it = m_periods.find(timeid);
    return it == m_periods.end() ? nullptr : &it->second;
}

const std::vector<const PreparedPeriod *> &ReferenceCache::periodsInOrder()
{
    loadPeriods();
    return m_periodOrder;
}

const std::vector<HolidayRow> &ReferenceCache::holidays(DayNumber from, DayNumber to)
{
    // Only the latest range is kept. A different range rereads into the same vector, so a
    // reference from an earlier call then sees the new rows.
    if (!m_holidayRange || m_holidayRange->first != from || m_holidayRange->second != to) {
        m_holidays = m_repo.holidays(from, to);
        m_holidayRange = std::make_pair(from, to);
    }
    return m_holidays;
}

const std::vector<HolidayRow> &ReferenceCache::holidaysUpTo(DayNumber to)
{
    if (m_allHolidaysTo != to) {
        // The lower bound is fixed, so only the upper day decides whether the list is reread.
        m_allHolidays = m_repo.holidays(dayFromCivil(1900, 1, 1), to);
        m_allHolidaysTo = to;
    }
    return m_allHolidays;
}

} // namespace attendance
