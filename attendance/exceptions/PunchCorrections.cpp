/*
 * Stores hand-entered punches in Checkinout and replaces ranges of punches for many people,
 * writing an edit-log row for each punch added or removed. StoreForgottenPunch and correctOne each
 * open a transaction, run their inserts, deletes and WriteEditLog calls inside it, and roll back
 * if any step or the commit fails. CorrectCollectively calls correctOne once per person, so one
 * person's failure leaves the other people's committed changes in place.
 */
#include "attendance/exceptions/PunchCorrections.h"

#include "attendance/exceptions/EditLog.h"
#include "attendance/records/RecordImport.h"
#include "core/database/Dialect.h"

#include <QSqlQuery>
#include <optional>

using core::DbDateTime;

namespace attendance {

namespace {

// A null column maps to nullopt, so an empty Sensorid, WorkType or AttFlag is logged as empty
// rather than as 0.
std::optional<int> intOrNone(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<int>(value.toInt());
}

// The query stays with the caller: on PostgreSQL a failed statement is freed only after the rollback.
bool insertPunch(QSqlQuery &q, const QString &userId, const DbDateTime &time, int status, bool checked, int workCode)
{
    q.prepare(QStringLiteral("INSERT INTO Checkinout (Userid, Checktime, Checktype, Checked, WorkType) "
                             "VALUES (:u, :t, :c, :k, :w)"));
    q.bindValue(QStringLiteral(":u"), userId);
    core::bindDateTime(q, QStringLiteral(":t"), time);
    q.bindValue(QStringLiteral(":c"), status);
    core::bindBool(q, QStringLiteral(":k"), checked);
    q.bindValue(QStringLiteral(":w"), workCode);
    return q.exec();
}

// Removes the person's punches of the range, logging each; false on a database error.
bool removeRange(QSqlDatabase db, const QString &userId, const CollectiveCorrection &c)
{
    // Every matching row is read and the query finished before any delete runs, so rows are never
    // deleted while the SELECT is still being read.
    QSqlQuery found(db);
    found.setForwardOnly(true);
    found.prepare(QStringLiteral("SELECT Logid, Checktime, Checktype, Sensorid, WorkType, AttFlag FROM Checkinout "
                                 "WHERE Userid = :u AND Checktime >= :a AND Checktime <= :b ORDER BY Checktime"));
    found.bindValue(QStringLiteral(":u"), userId);
    core::bindDateTime(found, QStringLiteral(":a"), c.from);
    core::bindDateTime(found, QStringLiteral(":b"), c.to);
    if (!found.exec())
        return false;
    struct Removed {
        qint64 logid;
        EditLogEntry entry;
    };
    std::vector<Removed> removed;
    while (found.next()) {
        // Each removed row is logged with its stored terminal, work code and flag, so the log
        // keeps what the delete takes away.
        EditLogEntry e{userId, DbDateTime::fromDb(found.value(1)), found.value(2).toInt(), intOrNone(found.value(3)),
                       intOrNone(found.value(4)), intOrNone(found.value(5)), PunchEdit::Removed, c.whys, c.opName};
        removed.push_back({found.value(0).toLongLong(), std::move(e)});
    }
    found.finish();
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM Checkinout WHERE Logid = ?"));
    // The log row is written before each delete, and either failure returns false at once; the
    // rollback is left to the caller's transaction.
    for (const Removed &r : removed) {
        if (!WriteEditLog(db, r.entry))
            return false;
        del.addBindValue(r.logid);
        if (!del.exec())
            return false;
    }
    return true;
}

bool correctOne(QSqlDatabase db, const QString &userId, const CollectiveCorrection &c)
{
    // Removal, new punch and log rows share one transaction per person. The && chain stops at the
    // first failure, e.g. a failed removeRange skips the insert, and everything for this person is
    // rolled back. The insert query is declared before the chain so that it outlives the rollback,
    // as insertPunch requires.
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    // The corrected punch is stored with Checked set and work code 0, and it is logged with an
    // empty terminal, work code and flag.
    const bool ok = removeRange(db, userId, c) && insertPunch(insert, userId, c.corrected, c.newStatus, true, 0)
                    && WriteEditLog(db, {userId, c.corrected, c.newStatus, {}, {}, {}, PunchEdit::Added, c.whys, c.opName})
                    && db.commit();
    if (!ok)
        db.rollback();
    return ok;
}

} // namespace

ForgottenPunchResult StoreForgottenPunch(QSqlDatabase db, const ForgottenPunch &p)
{
    // An empty user or a null time fails before any transaction is opened.
    if (p.userId.isEmpty() || p.checkTime.isNull())
        return ForgottenPunchResult::Failed;
    if (!db.transaction())
        return ForgottenPunchResult::Failed;
    // The duplicate check runs after the transaction starts; a duplicate rolls back and nothing is
    // written.
    if (RecordExists(db, p.userId, p.checkTime.text())) {
        db.rollback();
        return ForgottenPunchResult::Exists;
    }
    QSqlQuery insert(db);
    // Unlike a collective correction, a forgotten punch keeps Checked false and uses the caller's
    // work code.
    const bool ok = insertPunch(insert, p.userId, p.checkTime, p.status, false, p.workCode)
                    && WriteEditLog(db, {p.userId, p.checkTime, p.status, {}, {}, {}, PunchEdit::Added, p.whys, p.opName})
                    && db.commit();
    if (!ok) {
        db.rollback();
        return ForgottenPunchResult::Failed;
    }
    return ForgottenPunchResult::Stored;
}

CollectiveOutcome CorrectCollectively(QSqlDatabase db, const QStringList &userIds, const CollectiveCorrection &correction,
                                      const std::function<void(int)> &progress)
{
    CollectiveOutcome outcome;
    int done = 0;
    // A failed person is recorded and the loop goes on. Progress gets the running count, e.g. 1,
    // 2, 3 for three people, whether or not each person succeeded.
    for (const QString &userId : userIds) {
        if (correctOne(db, userId, correction))
            ++outcome.corrected;
        else
            outcome.failed << userId;
        if (progress)
            progress(++done);
    }
    return outcome;
}

} // namespace attendance
