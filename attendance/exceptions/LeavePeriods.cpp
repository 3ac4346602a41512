/*
 * Stores and lists leave and business-trip periods in UserLeave. Adds and rewrites go through
 * writeChecked, which validates the request, opens a transaction, asks hasConflict for each person
 * and writes only when nobody conflicts, so all rows are stored or none. Deletes run one statement
 * per row without a transaction, and the search binds its filters in the order it appends them.
 */
#include "attendance/exceptions/LeavePeriods.h"

#include "attendance/exceptions/SqlLists.h"
#include "core/database/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

using core::DbDateTime;

namespace attendance {

bool LeavePeriodsConflict(const LeavePeriod &stored, const LeavePeriod &wanted)
{
    const DbDateTime &b = stored.begin, &e = stored.end, &s = wanted.begin, &t = wanted.end;
    // Example: stored 08:00-12:00 against wanted 12:00-14:00 fails all three clauses (12 < 12 and
    // 14 <= 12 are false, and 12 < 8 is false), so it does not conflict; a wanted 10:00-11:00
    // conflicts by the first clause.
    return (b <= s && s < e) || (b < t && t <= e) || (s < b && e < t);
}

namespace {

using Result = LeaveWriteOutcome::Result;

// Whether any stored period of the person, other than `ownLsh`, conflicts with the wanted one.
std::optional<bool> hasConflict(QSqlDatabase db, const QString &userId, const LeavePeriod &wanted, qint64 ownLsh,
                                QString &error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // This prefilter also returns periods that only touch the wanted one (<= and >=), and
    // LeavePeriodsConflict then rejects those. Leaving out Lsh = ownLsh keeps a rewritten period
    // from conflicting with its own stored row.
    q.prepare(QStringLiteral("SELECT BeginTime, EndTime FROM UserLeave WHERE Userid = :u AND Lsh <> :own "
                             "AND BeginTime <= :e AND EndTime >= :b"));
    q.bindValue(QStringLiteral(":u"), userId);
    q.bindValue(QStringLiteral(":own"), ownLsh);
    core::bindDateTime(q, QStringLiteral(":e"), wanted.end);
    core::bindDateTime(q, QStringLiteral(":b"), wanted.begin);
    if (!q.exec()) {
        error = q.lastError().text();
        return std::nullopt;
    }
    while (q.next())
        if (LeavePeriodsConflict({DbDateTime::fromDb(q.value(0)), DbDateTime::fromDb(q.value(1))}, wanted))
            return true;
    return false;
}

LeaveWriteOutcome failed(QSqlDatabase db, const QString &error)
{
    LeaveWriteOutcome outcome;
    outcome.result = Result::Failed;
    outcome.error = error;
    // This rolls back the transaction writeChecked opened; it is called only after transaction()
    // has succeeded.
    db.rollback();
    return outcome;
}

void bindPeriodValues(QSqlQuery &q, const QString &userId, const LeaveRequest &request)
{
    q.bindValue(QStringLiteral(":u"), userId);
    core::bindDateTime(q, QStringLiteral(":b"), request.period.begin);
    core::bindDateTime(q, QStringLiteral(":e"), request.period.end);
    q.bindValue(QStringLiteral(":c"), request.leaveClassId);
    q.bindValue(QStringLiteral(":w"), request.whys.left(250));
}

// Checks every person, then writes; `write` stores one person's row.
LeaveWriteOutcome writeChecked(QSqlDatabase db, const LeaveRequest &request, qint64 ownLsh,
                               const std::function<bool(QSqlQuery &, const QString &)> &write)
{
    LeaveWriteOutcome outcome;
    // These checks run before any transaction, so each early outcome leaves the database untouched
    // and stored at 0.
    if (!request.period.isValid()) {
        outcome.result = Result::InvalidPeriod;
        return outcome;
    }
    if (request.userIds.isEmpty()) {
        outcome.result = Result::NoPeople;
        return outcome;
    }
    // If the transaction cannot begin, result keeps its default Failed, and the database's text is
    // given.
    if (!db.transaction()) {
        outcome.error = db.lastError().text();
        return outcome;
    }
    QSqlQuery q(db);
    // Every person is checked before anything is written, so all conflicting people are listed,
    // not only the first.
    for (const QString &userId : request.userIds) {
        QString error;
        const auto conflict = hasConflict(db, userId, request.period, ownLsh, error);
        if (!conflict)
            return failed(db, error);
        if (*conflict)
            outcome.conflicting << userId;
    }
    if (!outcome.conflicting.isEmpty()) {
        db.rollback();
        outcome.result = Result::Conflict;
        return outcome;
    }
    for (const QString &userId : request.userIds) {
        if (!write(q, userId))
            return failed(db, q.lastError().text().isEmpty() ? QStringLiteral("not stored") : q.lastError().text());
        ++outcome.stored;
    }
    // A failed commit resets stored to 0 because nothing persisted; result stays Failed.
    if (!db.commit()) {
        outcome.error = db.lastError().text();
        db.rollback();
        outcome.stored = 0;
        return outcome;
    }
    outcome.result = Result::Stored;
    return outcome;
}

} // namespace

LeaveWriteOutcome AddLeavePeriods(QSqlDatabase db, const LeaveRequest &request)
{
    // -1 is passed as the own Lsh, since a new period has no stored row to leave out of the check.
    return writeChecked(db, request, -1, [&](QSqlQuery &q, const QString &userId) {
        q.prepare(QStringLiteral("INSERT INTO UserLeave (Userid, BeginTime, EndTime, LeaveClassid, Whys) "
                                 "VALUES (:u, :b, :e, :c, :w)"));
        bindPeriodValues(q, userId, request);
        return q.exec();
    });
}

LeaveWriteOutcome RewriteLeavePeriod(QSqlDatabase db, qint64 lsh, const LeaveRequest &request)
{
    LeaveRequest one = request;
    // Only the first user id is kept; an empty list yields NoPeople.
    one.userIds = request.userIds.mid(0, 1);
    return writeChecked(db, one, lsh, [&](QSqlQuery &q, const QString &userId) {
        q.prepare(QStringLiteral("UPDATE UserLeave SET Userid = :u, BeginTime = :b, EndTime = :e, LeaveClassid = :c, "
                                 "Whys = :w WHERE Lsh = :lsh"));
        bindPeriodValues(q, userId, one);
        q.bindValue(QStringLiteral(":lsh"), lsh);
        // Exactly one row must change, so an unknown lsh makes the write fail and the whole
        // transaction roll back.
        return q.exec() && q.numRowsAffected() == 1;
    });
}

int DeleteLeavePeriods(QSqlDatabase db, const QList<qint64> &lshs, QString *error)
{
    int deleted = 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM UserLeave WHERE Lsh = ?"));
    // Each deletion stands on its own: rows deleted before a failure stay deleted, and an lsh that
    // matches no row is not counted.
    for (qint64 lsh : lshs) {
        q.addBindValue(lsh);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            break;
        }
        deleted += q.numRowsAffected() > 0 ? 1 : 0;
    }
    return deleted;
}

std::optional<QList<LeaveRow>> SearchLeavePeriods(QSqlDatabase db, const LeaveSearch &search)
{
    QString sql = QStringLiteral(
        "SELECT a.Lsh, a.Userid, a.BeginTime, a.EndTime, a.LeaveClassid, a.Whys, b.Name, c.DeptName, "
        "l.Classname, l.ViewColor, b.UserCode FROM UserLeave a LEFT JOIN Userinfo b ON a.Userid = b.Userid "
        "LEFT JOIN Dept c ON b.Deptid = c.Deptid LEFT JOIN LeaveClass l ON a.LeaveClassid = l.Classid "
        "WHERE a.BeginTime <= ? AND a.EndTime >= ?");
    // A person id takes precedence. Department ids apply only without one, and with neither there
    // is no person filter.
    if (search.personId)
        sql += QStringLiteral(" AND a.Userid = ?");
    else if (search.deptIds)
        sql += QStringLiteral(" AND a.Userid IN (SELECT Userid FROM Userinfo WHERE Deptid IN (")
               + idListMarks(search.deptIds->size()) + QStringLiteral("))");
    if (search.leaveClassId)
        sql += QStringLiteral(" AND a.LeaveClassid = ?");
    sql += QStringLiteral(" ORDER BY ") + core::Dialect::of(db).numeric(QStringLiteral("a.Userid"))
           + QStringLiteral(", a.Userid, a.BeginTime");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    // The range end is bound first because the first marker compares BeginTime with it; the later
    // values follow the order the filters were appended.
    q.addBindValue(search.range.end.toDb());
    q.addBindValue(search.range.begin.toDb());
    if (search.personId)
        q.addBindValue(*search.personId);
    else if (search.deptIds)
        bindIdList(q, *search.deptIds);
    if (search.leaveClassId)
        q.addBindValue(*search.leaveClassId);
    if (!q.exec())
        return std::nullopt;
    QList<LeaveRow> rows;
    while (q.next()) {
        LeaveRow row;
        row.lsh = q.value(0).toLongLong();
        row.userId = q.value(1).toString();
        row.begin = DbDateTime::fromDb(q.value(2));
        row.end = DbDateTime::fromDb(q.value(3));
        row.leaveClassId = q.value(4).toInt();
        row.whys = q.value(5).toString();
        row.name = q.value(6).toString();
        row.deptName = q.value(7).toString();
        row.userCode = q.value(10).toString();
        // The class name and colour are read only for a real leave class; a business trip (class
        // 0) leaves them empty, and a NULL colour stays none.
        if (row.leaveClassId != 0) {
            row.className = q.value(8).toString();
            if (!q.value(9).isNull())
                row.viewColor = quint32(q.value(9).toLongLong());
        }
        rows << row;
    }
    return rows;
}

} // namespace attendance
