/*
 * Clears old attendance data. It checks that a cutoff lies far enough back, deletes rows older
 * than it from five tables in one transaction, and deletes invalid punches in a day range.
 */
#include "attendance/exceptions/DataCleanup.h"

#include "core/database/DbDateTime.h"
#include "core/database/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>

using core::DbDateText;
using core::DbDateTime;

namespace attendance {

bool CleanupCutoffAllowed(const QDate &today, const QDate &cutoff)
{
    // Example: a cutoff exactly 30 days before today is allowed and one 29 days before is not; a
    // cutoff after today gives a negative count.
    return cutoff.isValid() && cutoff.daysTo(today) >= 30;
}

QString CleanUpBefore(QSqlDatabase db, const QDate &cutoff, const std::function<void(int)> &step)
{
    struct Statement {
        int step;
        const char *sql;
        bool dateTimeColumn;
    };
    static const Statement statements[] = {
        {1, "DELETE FROM Checkinout WHERE Checktime < ?", true},
        {2, "DELETE FROM CheckLog WHERE Checktime < ?", true},
        {3, "DELETE FROM Usershift WHERE EndDate < ?", false},
        {3, "DELETE FROM UserTempshift WHERE Workdate < ?", false},
        {4, "DELETE FROM OPLog WHERE Optime < ?", true},
    };
    if (!cutoff.isValid())
        return QStringLiteral("invalid date");
    if (!db.transaction())
        return db.lastError().text();
    int lastStep = 0;
    QSqlQuery q(db);
    for (const Statement &s : statements) {
        // The two step-3 statements share one call, because the callback runs only when the step
        // number changes.
        if (step && s.step != lastStep)
            step(s.step);
        lastStep = s.step;
        q.prepare(QString::fromLatin1(s.sql));
        // Time columns are compared with 00:00:00 of the cutoff day and date columns with its date
        // text, so under "<" rows of the cutoff day itself are kept.
        q.addBindValue(s.dateTimeColumn ? DbDateTime::startOfDay(cutoff).toDb() : DbDateText::fromDate(cutoff).toDb());
        // The first failing statement rolls back all earlier deletions; its error text is read
        // before the rollback.
        if (!q.exec()) {
            QString error = q.lastError().text();
            db.rollback();
            return error;
        }
    }
    if (!db.commit()) {
        QString error = db.lastError().text();
        db.rollback();
        return error;
    }
    return {};
}

int DeleteInvalidPunches(QSqlDatabase db, const QDate &from, const QDate &to, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Checkinout WHERE AttFlag = 128 AND Checktime >= ? AND Checktime <= ?"));
    q.addBindValue(DbDateTime::startOfDay(from).toDb());
    q.addBindValue(DbDateTime::startOfDay(to.addDays(1)).toDb());
    if (q.exec())
        return q.numRowsAffected();
    if (error)
        *error = q.lastError().text();
    return -1;
}

} // namespace attendance
