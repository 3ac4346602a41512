/*
 * Reads the operation log and the punch edit log for a day range, and undoes logged punch edits.
 * restoreOne runs each undo in its own transaction: it reads the CheckLog row, reverses the change
 * on Checkinout through undo, then deletes the log row and commits, so an undone change leaves the
 * log and cannot be applied twice. RestoreEditLog sorts the ids into those restored and those that
 * failed.
 */
#include "attendance/exceptions/LogLists.h"

#include "attendance/exceptions/SqlLists.h"
#include "core/database/Dialect.h"

#include <QSqlQuery>

using core::DbDateTime;

namespace attendance {

namespace {

void bindDayRange(QSqlQuery &q, const QDate &from, const QDate &to)
{
    q.addBindValue(DbDateTime::startOfDay(from).toDb());
    // The upper bound is 00:00:00 of the day after `to`; the queries compare with <=, so all of
    // `to` and that midnight are included.
    q.addBindValue(DbDateTime::startOfDay(to.addDays(1)).toDb());
}

// Undoes one logged change on `q`; true when exactly that change was undone. The caller keeps `q`
// until the transaction ends: on PostgreSQL a failed statement is freed only after the rollback.
bool undo(QSqlQuery &q, const QSqlQuery &row)
{
    const QString userId = row.value(QStringLiteral("Userid")).toString();
    const DbDateTime time = DbDateTime::fromDb(row.value(QStringLiteral("Checktime")));
    const QVariant type = row.value(QStringLiteral("Checktype"));
    switch (row.value(QStringLiteral("OPFlag")).toInt()) {
    // OPFlag 1 means the punch was added, so it is deleted again; exactly one matching row must
    // go.
    case 1:
        q.prepare(QStringLiteral("DELETE FROM Checkinout WHERE Userid = ? AND Checktime = ?"));
        q.addBindValue(userId);
        q.addBindValue(time.toDb());
        return q.exec() && q.numRowsAffected() == 1;
    // OPFlag 2 means the log kept the status from before the change, so that Checktype is written
    // back.
    case 2:
        q.prepare(QStringLiteral("UPDATE Checkinout SET Checktype = ?, Checked = 0 WHERE Userid = ? AND Checktime = ?"));
        q.addBindValue(type.toInt());
        q.addBindValue(userId);
        q.addBindValue(time.toDb());
        return q.exec() && q.numRowsAffected() == 1;
    // OPFlag 3 means the punch was removed, so it is inserted again with the terminal, work type
    // and flag the log kept.
    case 3: {
        // A punch logged without its terminal comes back without one (NULL).
        q.prepare(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Sensorid, WorkType, AttFlag) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(userId);
        q.addBindValue(time.toDb());
        q.addBindValue(type.toInt());
        const QVariant sensor = row.value(QStringLiteral("Sensorid"));
        q.addBindValue(sensor.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(sensor.toInt()));
        q.addBindValue(row.value(QStringLiteral("worktype")).toInt());
        q.addBindValue(row.value(QStringLiteral("attflag")).toInt());
        return q.exec();
    }
    default:
        // An unknown OPFlag undoes nothing and makes restoreOne roll back.
        return false;
    }
}

bool restoreOne(QSqlDatabase db, qint64 logId)
{
    if (!db.transaction())
        return false;
    QSqlQuery row(db);
    row.setForwardOnly(true);
    row.prepare(QStringLiteral("SELECT Userid, Checktime, Checktype, Sensorid, worktype, attflag, OPFlag FROM CheckLog "
                               "WHERE Logid = ?"));
    row.addBindValue(logId);
    QSqlQuery change(db);
    bool ok = row.exec() && row.next() && undo(change, row);
    // The SELECT is finished before the DELETE so that its result set is released inside the
    // transaction; `change` lives until the function returns, after the commit or rollback.
    row.finish();
    if (ok) {
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM CheckLog WHERE Logid = ?"));
        del.addBindValue(logId);
        // The log row must be deleted exactly once and the commit must succeed; otherwise the undo
        // itself is rolled back too.
        ok = del.exec() && del.numRowsAffected() == 1 && db.commit();
    }
    if (!ok)
        db.rollback();
    return ok;
}

} // namespace

std::optional<QList<OperationLogRow>> ReadOperationLog(QSqlDatabase db, const QDate &from, const QDate &to,
                                                       const std::optional<QString> &opName)
{
    QString sql = QStringLiteral("SELECT l.Logid, o.OPName, l.Optime, l.OPlog FROM OPLog l "
                                 "LEFT JOIN OPinfo o ON l.OPid = o.OPid WHERE l.Optime >= ? AND l.Optime <= ?");
    // The operator is matched by name through the dialect's case-insensitive comparison, in a
    // subquery over OPinfo.
    if (opName)
        sql += QStringLiteral(" AND l.OPid IN (SELECT OPid FROM OPinfo WHERE ")
               + core::Dialect::of(db).equalsNoCase(QStringLiteral("OPName"), QStringLiteral("?")) + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY l.Logid");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    bindDayRange(q, from, to);
    if (opName)
        q.addBindValue(*opName);
    // A failed query gives nullopt, so callers can tell an error from an empty log.
    if (!q.exec())
        return std::nullopt;
    QList<OperationLogRow> rows;
    while (q.next())
        rows << OperationLogRow{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return rows;
}

std::optional<QList<EditLogRow>> ReadEditLog(QSqlDatabase db, const QDate &from, const QDate &to,
                                             const std::optional<QString> &personId, const QList<int> &deptIds)
{
    QString sql = QStringLiteral(
        "SELECT l.Logid, l.Userid, u.Name, d.DeptName, l.Checktime, l.Checktype, s.StatusText, l.OPFlag, l.Whys, "
        "l.OPname, l.DTime FROM CheckLog l LEFT JOIN Userinfo u ON l.Userid = u.Userid "
        "LEFT JOIN Dept d ON u.Deptid = d.Deptid LEFT JOIN Status s ON l.Checktype = s.StatusID "
        "WHERE l.Checktime >= ? AND l.Checktime <= ?");
    // Department ids are used only when no person is given.
    if (personId)
        sql += QStringLiteral(" AND l.Userid = ?");
    else
        sql += QStringLiteral(" AND l.Userid IN (SELECT Userid FROM Userinfo WHERE Deptid IN (")
               + idListMarks(deptIds.size()) + QStringLiteral("))");
    sql += QStringLiteral(" ORDER BY l.Checktime, l.Logid");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    bindDayRange(q, from, to);
    if (personId)
        q.addBindValue(*personId);
    else
        bindIdList(q, deptIds);
    if (!q.exec())
        return std::nullopt;
    QList<EditLogRow> rows;
    while (q.next()) {
        EditLogRow r;
        r.logId = q.value(0).toLongLong();
        r.userId = q.value(1).toString();
        r.name = q.value(2).toString();
        r.deptName = q.value(3).toString();
        r.checkTime = q.value(4).toString();
        r.checkType = q.value(5).toInt();
        r.statusText = q.value(6).toString();
        r.opFlag = q.value(7).toInt();
        r.whys = q.value(8).toString();
        r.opName = q.value(9).toString();
        r.dTime = q.value(10).toString();
        rows << r;
    }
    return rows;
}

RestoreOutcome RestoreEditLog(QSqlDatabase db, const QList<qint64> &logIds)
{
    RestoreOutcome outcome;
    for (qint64 id : logIds)
        (restoreOne(db, id) ? outcome.restored : outcome.failed) << id;
    return outcome;
}

} // namespace attendance
