#pragma once

#include "attendance/engine/EngineData.h"

#include <QList>
#include <optional>
#include <vector>

namespace attendance {

// The engine's reads and writes of the database. Failures throw EngineError (DbFailure kind of
// message: the database's own error text). People come in the numeric order of their ids.
class AttendanceRepository {
public:
    virtual ~AttendanceRepository() = default;

    virtual std::vector<Person> personById(const QString &userid) = 0;
    virtual std::vector<Person> peopleOfDepartments(const QList<int> &deptIds) = 0;

    // Usershift rows overlapping [from, to], newest BeginDate first.
    virtual std::vector<ShiftAssignment> assignments(const QString &userid, DayNumber from, DayNumber to) = 0;
    // V_Class rows of a schedule, by slot and period.
    virtual std::vector<ClassSlot> classSlots(int schid) = 0;
    // Holidays beginning within [from, to], by BDate.
    virtual std::vector<HolidayRow> holidays(DayNumber from, DayNumber to) = 0;
    // UserTempshift rows within [from, to], by WorkDate.
    virtual std::vector<TempShiftRow> tempShifts(const QString &userid, DayNumber from, DayNumber to) = 0;
    // Every TimeTable row by Timeid.
    virtual std::vector<Period> periods() = 0;
    // The periods a person with automatic scheduling may work, in the order they were given.
    virtual std::vector<Period> autoPeriods(const QString &userid) = 0;
    // Punches within [from, to] (both ends included), by time, without those of access-only terminals.
    virtual std::vector<PunchRow> punches(const QString &userid, Seconds from, Seconds to) = 0;

    // Leave of a person that overlaps [from, to]: beginning before the day after `to` and ending at
    // or after `from` 00:00, in the order they were entered.
    virtual std::vector<LeaveRecord> leaves(const QString &userid, DayNumber from, DayNumber to) = 0;

    virtual std::vector<LeaveClassRow> leaveClasses() = 0; // table order (Classid)
    virtual std::vector<WorkCodeRow> workCodes() = 0;      // table order (workid)

    // The database table MemStat made ready for a run: created when missing, then emptied.
    virtual void prepareSqlMemStat() = 0;
    // A person's totals row; it may wait until flushSqlMemStat, which writes every waiting row in
    // one transaction.
    virtual void insertSqlMemStat(const SqlMemStatRow &row) = 0;
    virtual void flushSqlMemStat() {}
};

} // namespace attendance
