#pragma once

#include "personnel/people/PeopleQuery.h"
#include "personnel/schedule/CycleModel.h"
#include "personnel/schedule/ScheduleResult.h"

#include <QDate>
#include <QSqlDatabase>
#include <vector>

class QModelIndex;

// People's schedules: the kind of scheduling (Userinfo.ClassFlag), shift assignments for date
// ranges (Usershift), candidate periods (UserAutoClass) and temporary schedules (UserTempshift).
namespace personnel {

class DeptTreeModel;

namespace classFlag {
inline constexpr int None = 0;   // not scheduled
inline constexpr int Shifts = 1; // shifts assigned for date ranges
inline constexpr int Auto = 2;   // intelligent scheduling among candidate periods
} // namespace classFlag

struct StaffRow {
    QString Userid, UserCode, Name;
    int Deptid = 0;
    int ClassFlag = 0;
    bool Isrest = false;
    QString DeptName;
};

// The departments a click on a node of the schedule page's tree lists: the operator's
// departments for the first root (the company), the node (when the operator manages it) and the
// managed departments below it for any other node, the leaving staff for another root.
QList<int> StaffDeptsForNode(const DeptTreeModel &tree, const QModelIndex &node, const QString &operatorDeptList);
// The search: the operator's departments, and the person number and name, each matched whole
// when given (bound, never pasted into the statement).
SqlCondition StaffSearchCondition(const QList<int> &operatorDepts, const QString &userCode, const QString &name);
// The setup wizard's list: the people of one department (none below it), and the search over
// everybody by person number and name (bound).
SqlCondition DeptStaffCondition(int deptid);
SqlCondition AllStaffSearchCondition(const QString &userCode, const QString &name);
// The people of a condition, in numeric id order; nullopt on a database error.
std::optional<std::vector<StaffRow>> ReadStaff(QSqlDatabase db, const SqlCondition &condition);
// Those of the people who are not in one of the departments as stored now (nor stored at all, or
// not readable), in the order given.
QStringList PeopleOutsideDepts(QSqlDatabase db, const QStringList &userids, const QList<int> &deptIds);

struct UserShiftRow {
    QString Userid;
    int Schid = 0;
    QString Schname;
    QString BeginDate, EndDate; // "yyyy-MM-dd"
};
struct AutoClassRow {
    int Lsh = 0;
    QString Userid;
    int Timeid = 0;
    QString Timename, Intime, Outtime;
};

std::vector<UserShiftRow> ReadUserShifts(QSqlDatabase db, const QString &userid);
std::vector<AutoClassRow> ReadAutoClasses(QSqlDatabase db, const QString &userid);
// An assignment stored once: the same one again is skipped without a word (Done).
ScheduleResult AddUserShift(QSqlDatabase db, const QString &userid, int schid, const QDate &begin, const QDate &end);
ScheduleResult DeleteUserShift(QSqlDatabase db, const UserShiftRow &row);
ScheduleResult AddAutoClass(QSqlDatabase db, const QString &userid, int timeid);
ScheduleResult DeleteAutoClass(QSqlDatabase db, int lsh);
// The kind of scheduling of a person (Userinfo.ClassFlag).
ScheduleResult SetClassFlag(QSqlDatabase db, const QString &userid, int flag);
// All of a person's assignments; a person's candidate periods, all of them or the one period.
ScheduleResult DeleteUserShiftsOf(QSqlDatabase db, const QString &userid);
ScheduleResult DeleteAutoClassesOf(QSqlDatabase db, const QString &userid, std::optional<int> timeid = std::nullopt);

// One person's part of saving the assignment dialog, in one transaction: the kind of scheduling
// set, and for a person other than the focused one the focused person's assignments (kind 1) or
// candidate periods (kind 2) copied over his own.
struct ScheduleCopy {
    int classFlag = classFlag::None;
    QString focusedUserid;
    std::vector<UserShiftRow> shifts;
    std::vector<int> candidates; // Timeids
};
ScheduleResult ApplyScheduleTo(QSqlDatabase db, const QString &userid, const ScheduleCopy &copy);

// A person's temporary schedule from `from` over the days given (day k is from + k), in one
// transaction: the range's rows replaced, each named period a row, a day without periods a row
// with Timeid -1. UnknownPeriods (nothing changed) when a name matches no period.
ScheduleResult SaveTempShifts(QSqlDatabase db, const QString &userid, const QDate &from, const std::vector<DayPeriods> &days);
// Removes a person's temporary schedules in [from, to].
ScheduleResult DeleteTempShifts(QSqlDatabase db, const QString &userid, const QDate &from, const QDate &to);

} // namespace personnel
