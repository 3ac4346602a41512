#pragma once

#include "attendance/engine/CivilTime.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

// What the engine reads from the database, as plain rows.
namespace attendance {

// A row of Userinfo with the department's name.
struct Person {
    QString Userid; // trimmed
    QString Name;
    QString UserCode;
    int Deptid = 0;
    QString Deptname;
    bool Isatt = true;
    int ClassFlag = 0; // 0 no schedule, 1 fixed schedules, 2 automatic scheduling
    bool Isrest = false;
    bool Isovertime = false;
};

// A time period (TimeTable, or the period part of a V_Class or UserAutoClass row).
struct Period {
    int Timeid = 0;
    QString Timename;
    QString Intime, Outtime, BIntime, EIntime, BOuttime, EOuttime; // "HH:mm" as stored
    int Latetime = 0, Leavetime = 0; // allowed minutes
    double Workdays = 0;
    int Longtime = 0; // minutes
    bool MustIn = false, MustOut = false, IsFreeTime = false, IsOverTime = false;
};

// A row of V_Class: a period placed on a day slot of a schedule.
struct ClassSlot {
    int Schid = 0;
    QString Schname;
    int Cycles = 0;
    int Units = 0; // 0 days, 1 weeks, 2 months
    int beginday = 0;
    Period period;
};

// A row of Usershift.
struct ShiftAssignment {
    int Schid = 0;
    DayNumber BeginDate = 0, EndDate = 0;
};

struct HolidayRow {
    DayNumber BDate = 0;
    int Days = 0;
};

// A row of UserTempshift.
struct TempShiftRow {
    DayNumber WorkDate = 0;
    int Timeid = -1; // -1: no work that day
};

// A punch of V_Record.
struct PunchRow {
    qint64 Logid = 0;
    QString Userid;
    Seconds Checktime = 0;
    int Checktype = 0;
    int Sensorid = 0;
    int WorkType = 0;
    int AttFlag = 0;
    bool Checked = false;
    QString Name, usercode, DeptName, StatusText;
};

struct LeaveClassRow {
    int Classid = 0;
    QString Classname;
    int ViewColor = 0;
    int Units = 0;
    double MinUnit = 0;
    int SRControl = 0;
    bool ISaddup = false, IsTimes = false;
    QString Showas;
    bool IsLeave = false;
};

struct WorkCodeRow {
    QString Workid;
    QString Workname;
    bool IsTimes = false;
    int Units = 0;
    double MinUnit = 0;
    int SRControl = 0;
};

// A row of UserLeave: leave of a class, or a business trip (class 0).
struct LeaveRecord {
    qint64 Lsh = 0;
    QString Userid;
    Seconds BeginTime = 0, EndTime = 0;
    int LeaveClassid = 0;
    QString Whys;
};

// The run's totals row of one person in the database table MemStat.
struct SqlMemStatRow {
    QString Userid, Udept, Uname;
    double Normal = 0, Actual = 0, Latetime = 0, Earlytime = 0, Absenttime = 0, Overtime = 0;
    int Noin = 0, Noout = 0;
    double Awaytime = 0, BLeave = 0, Leave = 0, Freeovertime = 0, Worktime = 0, Attrate = 0;
};

// A failure that ends a statistics run: a database error or reference data the engine cannot use.
// The message is for the operator.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The operator's text of a database failure during a run.
QString dbFailureText(const QString &databaseError);

} // namespace attendance
