#pragma once

#include "attendance/engine/AttendanceRepository.h"
#include "attendance/engine/ShiftWindows.h"

#include <unordered_map>
#include <vector>

namespace attendance {

// A period with its times read once. `times` is empty when one of the texts is not a time of day;
// badColumn then names it.
struct PreparedPeriod {
    Period row;
    std::optional<PeriodTimes> times;
    QString badColumn;
};

PreparedPeriod preparePeriod(const Period &p);

// A V_Class row with its period prepared.
struct PreparedSlot {
    int Schid = 0;
    QString Schname;
    int Cycles = 0;
    int Units = 0;
    int beginday = 0;
    PreparedPeriod period;
};

// Reference rows read at most once through a repository: the schedules' slots, the periods, the
// holidays of one range. References handed out stay valid for the cache's lifetime.
class ReferenceCache {
public:
    explicit ReferenceCache(AttendanceRepository &repo) : m_repo(repo) {}

    AttendanceRepository &repository() { return m_repo; }

    const std::vector<PreparedSlot> &scheduleSlots(int schid);
    // The TimeTable row of a period, or nullptr.
    const PreparedPeriod *period(int timeid);
    // Every TimeTable row, by Timeid.
    const std::vector<const PreparedPeriod *> &periodsInOrder();
    // Holidays beginning within [from, to]; read once per range.
    const std::vector<HolidayRow> &holidays(DayNumber from, DayNumber to);
    // Every holiday beginning on or before `to` (for the kinds of days); read once.
    const std::vector<HolidayRow> &holidaysUpTo(DayNumber to);

private:
    void loadPeriods();

    AttendanceRepository &m_repo;
    std::unordered_map<int, std::vector<PreparedSlot>> m_slots;
    std::unordered_map<int, PreparedPeriod> m_periods;
    std::vector<const PreparedPeriod *> m_periodOrder;
    bool m_periodsLoaded = false;
    std::optional<std::pair<DayNumber, DayNumber>> m_holidayRange;
    std::vector<HolidayRow> m_holidays;
    std::optional<DayNumber> m_allHolidaysTo;
    std::vector<HolidayRow> m_allHolidays;
};

} // namespace attendance
