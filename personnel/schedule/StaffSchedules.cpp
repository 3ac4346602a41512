/*
 * Reads and changes the scheduling of individual people. The condition builders produce SQL text
 * and binds for a WHERE clause over Userinfo aliased a, which ReadStaff joins to Dept and runs.
 * The person's ClassFlag chooses between fixed shifts held in Usershift and candidate periods held
 * in UserAutoClass, while UserTempshift holds periods day by day. Single changes run one statement
 * each. Copying a schedule to a person and saving temporary days each run in one
 * ScheduleTransaction, which rolls back on every early return.
 */
#include "personnel/schedule/StaffSchedules.h"

#include "core/database/Dialect.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/ScheduleTransaction.h"
#include "personnel/trees/DeptTree.h"

#include <QMap>

namespace personnel {

namespace {

QString staffDeptCondition(const QList<int> &deptIds)
{
    // The ids are integers, so they are formatted into the SQL directly: {3, 7} gives a.Deptid IN
    // (3,7), and an empty list becomes IN (0).
    QStringList ids;
    for (int id : deptIds)
        ids << QString::number(id);
    if (ids.isEmpty())
        ids << QStringLiteral("0"); // nobody belongs to department 0
    return QStringLiteral("a.Deptid IN (%1)").arg(ids.join(QLatin1Char(',')));
}

QString dayText(const QDate &day)
{
    // The date as core::DbDateText renders it; SaveTempShifts binds Workdate with this text.
    return core::DbDateText::fromDate(day).text();
}

} // namespace

QList<int> StaffDeptsForNode(const DeptTreeModel &tree, const QModelIndex &node, const QString &operatorDeptList)
{
    // Only passes the node and the operator's department list on to DeptsOfNode.
    return DeptsOfNode(tree, node, operatorDeptList);
}

SqlCondition StaffSearchCondition(const QList<int> &operatorDepts, const QString &userCode, const QString &name)
{
    // The department restriction always comes first, so each filter can be appended with AND.
    // Filters are trimmed, skipped when blank, and matched exactly.
    SqlCondition c{staffDeptCondition(operatorDepts), {}};
    if (!userCode.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND a.UserCode = :UserCode");
        c.binds.append({QStringLiteral(":UserCode"), userCode.trimmed()});
    }
    if (!name.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND a.Name = :Name");
        c.binds.append({QStringLiteral(":Name"), name.trimmed()});
    }
    return c;
}

SqlCondition DeptStaffCondition(int deptid)
{
    return {QStringLiteral("a.Deptid = :Deptid"), {{QStringLiteral(":Deptid"), deptid}}};
}

SqlCondition AllStaffSearchCondition(const QString &userCode, const QString &name)
{
    // 1=1 gives the appended AND filters something to follow when no department limits the search.
    SqlCondition c{QStringLiteral("1=1"), {}};
    if (!userCode.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND a.UserCode = :UserCode");
        c.binds.append({QStringLiteral(":UserCode"), userCode.trimmed()});
    }
    if (!name.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND a.Name = :Name");
        c.binds.append({QStringLiteral(":Name"), name.trimmed()});
    }
    return c;
}

std::optional<std::vector<StaffRow>> ReadStaff(QSqlDatabase db, const SqlCondition &condition)
{
    QSqlQuery q(db);
    // condition.sql must use the alias a for Userinfo. Rows come ordered by the dialect's numeric
    // form of Userid.
    q.prepare(QStringLiteral("SELECT a.Userid, a.UserCode, a.Name, a.Deptid, a.ClassFlag, a.Isrest, b.DeptName "
                             "FROM Userinfo a LEFT JOIN Dept b ON a.Deptid=b.Deptid WHERE ")
              + condition.sql + QStringLiteral(" ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("a.Userid")));
    for (const auto &[placeholder, value] : condition.binds)
        q.bindValue(placeholder, value);
    // A failed query gives nullopt, unlike the readers below, so the caller can tell a failure
    // from a list with no staff.
    if (!q.exec())
        return std::nullopt;
    std::vector<StaffRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt(),
                        q.value(4).toInt(), core::boolFromDb(q.value(5)), q.value(6).toString()});
    return rows;
}

QStringList PeopleOutsideDepts(QSqlDatabase db, const QStringList &userids, const QList<int> &deptIds)
{
    QStringList outside;
    // One forward-only query is prepared once and rebound for each person; finish() ends each
    // result before the next exec.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT Deptid FROM Userinfo WHERE Userid = :Userid"));
    for (const QString &userid : userids) {
        q.bindValue(QStringLiteral(":Userid"), userid);
        // A person counts as outside when the lookup fails, when no Userinfo row has the id, or
        // when the department is not in deptIds.
        if (!q.exec() || !q.next() || !deptIds.contains(q.value(0).toInt()))
            outside << userid;
        q.finish();
    }
    return outside;
}

std::vector<UserShiftRow> ReadUserShifts(QSqlDatabase db, const QString &userid)
{
    std::vector<UserShiftRow> rows;
    QSqlQuery q(db);
    // Rows are ordered by BeginDate then Schid, which ScheduleKindText uses so that the latest
    // beginning wins. A shift with no Schedule row leaves Schname empty through the LEFT JOIN, and
    // a failed query gives an empty list.
    q.prepare(QStringLiteral("SELECT u.Userid, u.Schid, s.Schname, u.BeginDate, u.EndDate FROM Usershift u "
                             "LEFT JOIN Schedule s ON u.Schid=s.Schid WHERE u.Userid=:Userid ORDER BY u.BeginDate, u.Schid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    if (!q.exec())
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString()});
    return rows;
}

std::vector<AutoClassRow> ReadAutoClasses(QSqlDatabase db, const QString &userid)
{
    std::vector<AutoClassRow> rows;
    QSqlQuery q(db);
    // Candidates come in Lsh order, with the period's name and times joined in; a Timeid with no
    // TimeTable row has empty texts.
    q.prepare(QStringLiteral("SELECT a.Lsh, a.Userid, a.Timeid, t.Timename, t.Intime, t.Outtime FROM UserAutoClass a "
                             "LEFT JOIN TimeTable t ON a.Timeid=t.Timeid WHERE a.Userid=:Userid ORDER BY a.Lsh"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    if (!q.exec())
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString()});
    return rows;
}

ScheduleResult AddUserShift(QSqlDatabase db, const QString &userid, int schid, const QDate &begin, const QDate &end)
{
    QSqlQuery q(db);
    // Uses the dialect's insertIgnore form with the four column names; the dates go through
    // core::bindDateText as DbDateText.
    q.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("Usershift"),
                                                 {QStringLiteral("Userid"), QStringLiteral("Schid"), QStringLiteral("BeginDate"),
                                                  QStringLiteral("EndDate")}));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":Schid"), schid);
    core::bindDateText(q, QStringLiteral(":BeginDate"), core::DbDateText::fromDate(begin));
    core::bindDateText(q, QStringLiteral(":EndDate"), core::DbDateText::fromDate(end));
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

ScheduleResult DeleteUserShift(QSqlDatabase db, const UserShiftRow &row)
{
    QSqlQuery q(db);
    // All four columns must match, so only that one assignment is removed. The row's date texts
    // come from ReadUserShifts and are bound as read.
    q.prepare(QStringLiteral("DELETE FROM Usershift WHERE Userid=:Userid AND Schid=:Schid AND BeginDate=:BeginDate "
                             "AND EndDate=:EndDate"));
    q.bindValue(QStringLiteral(":Userid"), row.Userid);
    q.bindValue(QStringLiteral(":Schid"), row.Schid);
    q.bindValue(QStringLiteral(":BeginDate"), row.BeginDate);
    q.bindValue(QStringLiteral(":EndDate"), row.EndDate);
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

ScheduleResult AddAutoClass(QSqlDatabase db, const QString &userid, int timeid)
{
    QSqlQuery q(db);
    q.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("UserAutoClass"), {QStringLiteral("Userid"), QStringLiteral("Timeid")}));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":Timeid"), timeid);
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

ScheduleResult DeleteAutoClass(QSqlDatabase db, int lsh)
{
    QSqlQuery q(db);
    // Lsh picks exactly the one candidate row.
    q.prepare(QStringLiteral("DELETE FROM UserAutoClass WHERE Lsh=:Lsh"));
    q.bindValue(QStringLiteral(":Lsh"), lsh);
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

namespace {

// Prepares sql, binds each placeholder-value pair and runs it, turning a failure into a
// DatabaseError result.
ScheduleResult runBound(QSqlDatabase db, const QString &sql, const QList<std::pair<QString, QVariant>> &binds)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const auto &[placeholder, value] : binds)
        q.bindValue(placeholder, value);
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

} // namespace

ScheduleResult SetClassFlag(QSqlDatabase db, const QString &userid, int flag)
{
    return runBound(db, QStringLiteral("UPDATE Userinfo SET ClassFlag=:ClassFlag WHERE Userid=:Userid"),
                    {{QStringLiteral(":ClassFlag"), flag}, {QStringLiteral(":Userid"), userid}});
}

ScheduleResult DeleteUserShiftsOf(QSqlDatabase db, const QString &userid)
{
    return runBound(db, QStringLiteral("DELETE FROM Usershift WHERE Userid=:Userid"), {{QStringLiteral(":Userid"), userid}});
}

ScheduleResult DeleteAutoClassesOf(QSqlDatabase db, const QString &userid, std::optional<int> timeid)
{
    // Without a timeid every candidate of the person is deleted; with one, only the rows of that
    // period.
    if (!timeid)
        return runBound(db, QStringLiteral("DELETE FROM UserAutoClass WHERE Userid=:Userid"), {{QStringLiteral(":Userid"), userid}});
    return runBound(db, QStringLiteral("DELETE FROM UserAutoClass WHERE Userid=:Userid AND Timeid=:Timeid"),
                    {{QStringLiteral(":Userid"), userid}, {QStringLiteral(":Timeid"), *timeid}});
}

ScheduleResult ApplyScheduleTo(QSqlDatabase db, const QString &userid, const ScheduleCopy &copy)
{
    // The flag and the copied rows commit together; any failure returns, and tx rolls all of it
    // back.
    ScheduleTransaction tx(db);
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    const core::Dialect dialect = core::Dialect::of(db);
    QString error;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Userinfo SET ClassFlag=:ClassFlag WHERE Userid=:Userid"));
    q.bindValue(QStringLiteral(":ClassFlag"), copy.classFlag);
    q.bindValue(QStringLiteral(":Userid"), userid);
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    // The person equal to copy.focusedUserid only gets the flag. Others with Shifts get their
    // Usershift rows replaced by copy.shifts, and others with Auto get their UserAutoClass rows
    // replaced by copy.candidates. Any other flag changes only ClassFlag and leaves both tables
    // alone.
    if (userid != copy.focusedUserid && copy.classFlag == classFlag::Shifts) {
        q.prepare(QStringLiteral("DELETE FROM Usershift WHERE Userid=:Userid"));
        q.bindValue(QStringLiteral(":Userid"), userid);
        if (!runStatement(q, error))
            return ScheduleResult::failed(error);
        // The insert is prepared once and rebound for each copied row, keeping the copy's date
        // texts as they are.
        q.prepare(dialect.insertIgnore(QStringLiteral("Usershift"), {QStringLiteral("Userid"), QStringLiteral("Schid"),
                                                                     QStringLiteral("BeginDate"), QStringLiteral("EndDate")}));
        for (const UserShiftRow &row : copy.shifts) {
            q.bindValue(QStringLiteral(":Userid"), userid);
            q.bindValue(QStringLiteral(":Schid"), row.Schid);
            q.bindValue(QStringLiteral(":BeginDate"), row.BeginDate);
            q.bindValue(QStringLiteral(":EndDate"), row.EndDate);
            if (!runStatement(q, error))
                return ScheduleResult::failed(error);
        }
    } else if (userid != copy.focusedUserid && copy.classFlag == classFlag::Auto) {
        q.prepare(QStringLiteral("DELETE FROM UserAutoClass WHERE Userid=:Userid"));
        q.bindValue(QStringLiteral(":Userid"), userid);
        if (!runStatement(q, error))
            return ScheduleResult::failed(error);
        q.prepare(dialect.insertIgnore(QStringLiteral("UserAutoClass"), {QStringLiteral("Userid"), QStringLiteral("Timeid")}));
        for (int timeid : copy.candidates) {
            q.bindValue(QStringLiteral(":Userid"), userid);
            q.bindValue(QStringLiteral(":Timeid"), timeid);
            if (!runStatement(q, error))
                return ScheduleResult::failed(error);
        }
    }
    // Ends the last statement before the commit.
    q.finish();
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {};
}

ScheduleResult SaveTempShifts(QSqlDatabase db, const QString &userid, const QDate &from, const std::vector<DayPeriods> &days)
{
    // Names resolved first: a name that matches no period changes nothing.
    QMap<QString, int> ids;
    QStringList unknown;
    // Each distinct non-empty name is looked up once. ids keeps -1 for a miss, and each miss is
    // listed once in unknown.
    for (const DayPeriods &day : days)
        for (const QString &name : day)
            if (!name.isEmpty() && !ids.contains(name)) {
                const auto period = FindPeriodByName(db, name);
                ids.insert(name, period ? period->Timeid : -1);
                if (!period)
                    unknown << name;
            }
    if (!unknown.isEmpty())
        return {ScheduleOutcome::UnknownPeriods, {}, unknown, 0};
    // No days means no range to clear, so this returns Done without opening a transaction.
    if (days.empty())
        return {};

    ScheduleTransaction tx(db);
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    QString error;
    QSqlQuery q(db);
    // Clears the whole span the days cover, from `from` through `from` plus days.size() minus 1.
    // Three days clear from, from+1 and from+2, including days that now hold nothing.
    q.prepare(QStringLiteral("DELETE FROM UserTempshift WHERE Userid=:Userid AND Workdate BETWEEN :Rq1 AND :Rq2"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    core::bindDateText(q, QStringLiteral(":Rq1"), core::DbDateText::fromDate(from));
    core::bindDateText(q, QStringLiteral(":Rq2"), core::DbDateText::fromDate(from.addDays(qint64(days.size()) - 1)));
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    // The same period twice on a day is one row (the key is person, period and day).
    q.prepare(core::Dialect::of(db).insertIgnore(QStringLiteral("UserTempshift"),
                                                 {QStringLiteral("Userid"), QStringLiteral("Timeid"), QStringLiteral("Workdate"),
                                                  QStringLiteral("Isovertime")}));
    for (size_t k = 0; k < days.size(); ++k) {
        QList<int> timeids;
        // Every name here was resolved above, so ids.value gives a real Timeid.
        for (const QString &name : days[k])
            if (!name.isEmpty())
                timeids << ids.value(name);
        if (timeids.isEmpty())
            timeids << -1; // a day without work
        for (int timeid : timeids) {
            q.bindValue(QStringLiteral(":Userid"), userid);
            q.bindValue(QStringLiteral(":Timeid"), timeid);
            // Day k of the list is stored on `from` plus k days.
            q.bindValue(QStringLiteral(":Workdate"), dayText(from.addDays(qint64(k))));
            core::bindBool(q, QStringLiteral(":Isovertime"), false);
            if (!runStatement(q, error))
                return ScheduleResult::failed(error);
        }
    }
    q.finish();
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {};
}

ScheduleResult DeleteTempShifts(QSqlDatabase db, const QString &userid, const QDate &from, const QDate &to)
{
    QSqlQuery q(db);
    // Both ends are inclusive, so from equal to to clears that one day.
    q.prepare(QStringLiteral("DELETE FROM UserTempshift WHERE Userid=:Userid AND Workdate>=:Rq1 AND Workdate<=:Rq2"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    core::bindDateText(q, QStringLiteral(":Rq1"), core::DbDateText::fromDate(from));
    core::bindDateText(q, QStringLiteral(":Rq2"), core::DbDateText::fromDate(to));
    QString error;
    if (!runStatement(q, error))
        return ScheduleResult::failed(error);
    return {};
}

} // namespace personnel
