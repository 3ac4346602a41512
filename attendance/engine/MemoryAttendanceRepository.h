/*
 * Implements AttendanceRepository over vectors that callers fill directly. Per-person tables are
 * kept as small structs that pair a Userid with the row the query hands back. The queries filter
 * and order these rows, and the two SqlMemStat calls write into sqlMemStat, where a caller can
 * read the output.
 */
#pragma once

#include "attendance/engine/AttendanceRepository.h"

#include <QHash>
#include <functional>

namespace attendance {

// The repository over rows held in memory: for scenarios, tests and benchmarks. The rows are
// public; the queries behave as the database's do (filters, orders).
class MemoryAttendanceRepository : public AttendanceRepository {
public:
    // assignments() matches on Userid and returns only the assignment part.
    struct UsershiftRow {
        QString Userid;
        ShiftAssignment assignment;
    };
    struct UserTempshiftRow {
        QString Userid;
        TempShiftRow shift;
    };
    struct UserAutoClassRow {
        QString Userid;
        int Timeid = 0;
    };
    // Name, Cycles and Units are copied into every ClassSlot that classSlots builds for this
    // Schid. Cycles starts at 1.
    struct ScheduleRow {
        int Schid = 0;
        QString Schname;
        int Cycles = 1;
        int Units = 0;
    };
    // Places one period (Timeid) on a day of schedule Schid. BeginDay becomes ClassSlot::beginday
    // and orders the slots.
    struct SchtimeRow {
        int Schid = 0;
        int BeginDay = 0;
        int Timeid = 0;
    };

    std::vector<Person> people;
    std::vector<Period> timeTable;
    std::vector<ScheduleRow> schedules;
    std::vector<SchtimeRow> schtimes;
    std::vector<UsershiftRow> usershifts;
    std::vector<HolidayRow> holidayRows;
    std::vector<UserTempshiftRow> tempshiftRows;
    std::vector<UserAutoClassRow> autoClassRows;
    std::vector<PunchRow> punchRows;
    std::vector<LeaveRecord> leaveRows;
    std::vector<LeaveClassRow> leaveClassRows;
    std::vector<WorkCodeRow> workCodeRows;
    // Output of the run: cleared by prepareSqlMemStat and appended to by insertSqlMemStat.
    std::vector<SqlMemStatRow> sqlMemStat;

    // Called before every query with its name; throwing from it simulates a failing database.
    std::function<void(const char *query)> beforeQuery;

    std::vector<Person> personById(const QString &userid) override;
    std::vector<Person> peopleOfDepartments(const QList<int> &deptIds) override;
    std::vector<ShiftAssignment> assignments(const QString &userid, DayNumber from, DayNumber to) override;
    std::vector<ClassSlot> classSlots(int schid) override;
    std::vector<HolidayRow> holidays(DayNumber from, DayNumber to) override;
    std::vector<TempShiftRow> tempShifts(const QString &userid, DayNumber from, DayNumber to) override;
    std::vector<Period> periods() override;
    std::vector<Period> autoPeriods(const QString &userid) override;
    std::vector<PunchRow> punches(const QString &userid, Seconds from, Seconds to) override;
    std::vector<LeaveRecord> leaves(const QString &userid, DayNumber from, DayNumber to) override;
    std::vector<LeaveClassRow> leaveClasses() override;
    std::vector<WorkCodeRow> workCodes() override;
    void prepareSqlMemStat() override;
    void insertSqlMemStat(const SqlMemStatRow &row) override;

private:
    void touch(const char *query);
    // Punch positions by person, rebuilt when punchRows changed size.
    QHash<QString, std::vector<std::size_t>> m_punchIndex;
    // The size punchRows had when m_punchIndex was last built. The all-ones starting value forces
    // the first build.
    std::size_t m_indexedPunches = std::size_t(-1);
    // Linear scan of timeTable that returns a pointer into it, or nullptr.
    const Period *findPeriod(int timeid) const;
};

} // namespace attendance
