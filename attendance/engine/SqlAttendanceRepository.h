/*
 * Declares the database-backed repository. Each read returns a fresh vector and throws EngineError
 * on any database failure. MemStat rows are staged in memory between prepareSqlMemStat and
 * flushSqlMemStat.
 */
#pragma once

#include "attendance/engine/AttendanceRepository.h"
#include "core/database/Dialect.h"

#include <QSqlDatabase>

namespace attendance {

// The repository over a database connection (SQLite or PostgreSQL). Every outside value is bound.
class SqlAttendanceRepository : public AttendanceRepository {
public:
    // The connection handle is kept as given, and the SQL dialect is chosen from it once.
    explicit SqlAttendanceRepository(QSqlDatabase db);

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
    void flushSqlMemStat() override;

private:
    // Holds the rows queued by insertSqlMemStat; prepareSqlMemStat clears it and flushSqlMemStat
    // empties it.
    std::vector<SqlMemStatRow> m_waitingMemStat;
    QSqlDatabase m_db;
    // Its initializer reads m_db, so m_db must stay declared before it.
    core::Dialect m_dialect;
};

} // namespace attendance
