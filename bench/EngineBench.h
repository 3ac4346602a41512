/*
 * Shared helpers for the engine benchmarks: a statistics request for one month over department ids
 * 0 to 10, a runner that executes it on the calling thread, and a loader that copies a
 * MemoryAttendanceRepository into an open SQL database. A benchmark builds a company in memory. It
 * then either runs the month on it directly through runMonth, or first passes it to
 * loadIntoDatabase so a SQL-backed repository reads the same data. The database must already carry
 * the tables and columns that the insert statements name.
 */
#pragma once

// What the engine benchmarks share: the month they run and the load of a generated company of the
// in-memory attendance repository into a database with the current schema.

#include "attendance/engine/CivilTime.h"
#include "attendance/engine/MemoryAttendanceRepository.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/jobs/JobProgress.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <vector>

namespace enginebench {

using namespace attendance;

// May 2024 over every generated department.
inline StatRunRequest monthRequest()
{
    StatRunRequest req;
    req.from = QDate(2024, 5, 1);
    req.to = QDate(2024, 5, 31);
    // Eleven ids, 0 through 10; the makeCompany generators shown with these benchmarks give Deptid
    // 1 + i % 10, which falls inside this list.
    req.departmentIds = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return req;
}

// The whole statistics run of the month, straight through on the calling thread.
inline StatisticsRun::Outcome runMonth(StatisticsRun &run)
{
    // The progress object lives only for this call; the outcome is returned as is so callers can
    // compare it with Outcome::Completed.
    core::SilentJobProgress progress;
    return run.execute(monthRequest(), progress);
}

// Runs one prepared statement once per row, binding the row's values positionally to the ?
// placeholders, so each row must hold as many values as the statement has placeholders. The first
// failing exec ends the process through qFatal with the statement text. An empty row list inserts
// nothing.
inline void insert(QSqlDatabase db, const QString &sql, const std::vector<QVariantList> &rows)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariantList &row : rows) {
        for (const QVariant &v : row)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s", qPrintable(sql));
    }
}

// Writes the tables in a fixed order inside one transaction, reusing one row buffer that is
// cleared after each table. Day numbers and second counts go in as text through dayText and
// secondText, and booleans as 1 or 0.
inline void loadIntoDatabase(QSqlDatabase db, const MemoryAttendanceRepository &c)
{
    db.transaction();
    std::vector<QVariantList> rows;
    for (const Period &p : c.timeTable)
        rows.push_back({p.Timeid, p.Timename, p.Intime, p.Outtime, p.BIntime, p.EIntime, p.BOuttime, p.EOuttime,
                        p.Workdays, p.Longtime});
    insert(db, QStringLiteral("Insert into TimeTable (Timeid, Timename, Intime, Outtime, Bintime, Eintime, Bouttime, "
                              "Eouttime, WorkDays, Longtime) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), rows);
    rows.clear();
    for (const auto &s : c.schedules)
        rows.push_back({s.Schid, s.Schname, s.Cycles, s.Units});
    insert(db, QStringLiteral("Insert into Schedule (Schid, Schname, Cycles, Units) values (?, ?, ?, ?)"), rows);
    rows.clear();
    for (const auto &t : c.schtimes)
        rows.push_back({t.Schid, t.BeginDay, t.Timeid});
    insert(db, QStringLiteral("Insert into Schtime (Schid, BeginDay, Timeid) values (?, ?, ?)"), rows);
    rows.clear();
    for (const Person &p : c.people)
        rows.push_back({p.Userid, p.Name, p.Deptid, p.ClassFlag, p.Isrest ? 1 : 0, p.Isovertime ? 1 : 0});
    insert(db, QStringLiteral("Insert into Userinfo (Userid, Name, Deptid, ClassFlag, Isrest, Isovertime) values "
                              "(?, ?, ?, ?, ?, ?)"), rows);
    rows.clear();
    // Department rows are generated here rather than taken from the repository: ids 2 to 10 become
    // D2 to D10.
    for (int d = 2; d <= 10; ++d)
        rows.push_back({d, QStringLiteral("D%1").arg(d)});
    insert(db, QStringLiteral("Insert into Dept (Deptid, DeptName) values (?, ?)"), rows);
    rows.clear();
    for (const auto &u : c.usershifts)
        rows.push_back({u.Userid, u.assignment.Schid, dayText(u.assignment.BeginDate), dayText(u.assignment.EndDate)});
    insert(db, QStringLiteral("Insert into Usershift (Userid, Schid, BeginDate, EndDate) values (?, ?, ?, ?)"), rows);
    rows.clear();
    for (const auto &a : c.autoClassRows)
        rows.push_back({a.Userid, a.Timeid});
    insert(db, QStringLiteral("Insert into UserAutoClass (Userid, Timeid) values (?, ?)"), rows);
    rows.clear();
    // A holiday's begin day is stored as the text of its first second, and every holiday gets the
    // fixed name H from the statement.
    for (const auto &h : c.holidayRows)
        rows.push_back({secondText(startOfDay(h.BDate)), h.Days});
    insert(db, QStringLiteral("Insert into Holiday (Name, BDate, Days) values ('H', ?, ?)"), rows);
    rows.clear();
    for (const auto &l : c.leaveClassRows)
        rows.push_back({l.Classid, l.Classname, l.Units, l.MinUnit, l.SRControl, l.Showas, l.IsLeave ? 1 : 0});
    insert(db, QStringLiteral("Insert into LeaveClass (Classid, Classname, Units, MinUnit, SRControl, Showas, IsLeave) "
                              "values (?, ?, ?, ?, ?, ?, ?)"), rows);
    rows.clear();
    for (const auto &w : c.workCodeRows)
        rows.push_back({w.Workid, w.Workname, w.Units, w.MinUnit, w.SRControl, w.IsTimes ? 1 : 0});
    insert(db, QStringLiteral("Insert into WorkCode (workid, workname, Units, MinUnit, SRControl, IsTimes) values "
                              "(?, ?, ?, ?, ?, ?)"), rows);
    rows.clear();
    for (const auto &l : c.leaveRows)
        rows.push_back({l.Userid, secondText(l.BeginTime), secondText(l.EndTime), l.LeaveClassid});
    insert(db, QStringLiteral("Insert into UserLeave (Userid, BeginTime, EndTime, LeaveClassid) values (?, ?, ?, ?)"), rows);
    rows.clear();
    for (const PunchRow &p : c.punchRows)
        rows.push_back({p.Userid, secondText(p.Checktime), p.Checktype, p.WorkType});
    // Sensorid is fixed at 1 in the statement; the other four columns come from each punch row.
    insert(db, QStringLiteral("Insert into Checkinout (Userid, Checktime, Checktype, Sensorid, WorkType) values "
                              "(?, ?, ?, 1, ?)"), rows);
    db.commit();
}

} // namespace enginebench
