/*
 * Maps TimeTable rows to PeriodRow and back. periodOf reads a row selected with kColumns by column
 * position, and bindPeriod fills the named placeholders that the insert and the update share.
 * Adding or changing a period first asks nameTaken whether another row holds the name, so a clash
 * returns DuplicateName before anything is written. Deleting refuses while Schtime or
 * UserTempshift rows refer to the period. Otherwise it removes the period's UserAutoClass rows and
 * the period itself in one ScheduleTransaction, so a failure leaves both in place.
 */
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/ScheduleTransaction.h"

#include "core/database/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace personnel {

namespace {

// periodOf reads these columns by index in this order: Timeid is column 0 and IsFreetime is column
// 15. A column moved here must move there too.
const QString kColumns = QStringLiteral("Timeid,Timename,Intime,Outtime,Bintime,Eintime,Bouttime,Eouttime,Latetime,Leavetime,"
                                        "WorkDays,Longtime,Mustin,Mustout,IsOvertime,IsFreetime");

// Expects a query positioned on a row selected with kColumns. The four flags are read through
// core::boolFromDb, and bindPeriod writes them through core::bindBool, so both directions use the
// same conversion.
PeriodRow periodOf(const QSqlQuery &q)
{
    PeriodRow p;
    p.Timeid = q.value(0).toInt();
    p.Timename = q.value(1).toString();
    p.Intime = q.value(2).toString();
    p.Outtime = q.value(3).toString();
    p.Bintime = q.value(4).toString();
    p.Eintime = q.value(5).toString();
    p.Bouttime = q.value(6).toString();
    p.Eouttime = q.value(7).toString();
    p.Latetime = q.value(8).toInt();
    p.Leavetime = q.value(9).toInt();
    p.WorkDays = q.value(10).toDouble();
    p.Longtime = q.value(11).toInt();
    p.Mustin = core::boolFromDb(q.value(12));
    p.Mustout = core::boolFromDb(q.value(13));
    p.IsOvertime = core::boolFromDb(q.value(14));
    p.IsFreetime = core::boolFromDb(q.value(15));
    return p;
}

// Binds every column except Timeid. The update binds :Timeid itself, and the insert leaves the key
// to the database, which returns it.
void bindPeriod(QSqlQuery &q, const PeriodRow &p)
{
    q.bindValue(QStringLiteral(":Timename"), p.Timename);
    q.bindValue(QStringLiteral(":Intime"), p.Intime);
    q.bindValue(QStringLiteral(":Outtime"), p.Outtime);
    q.bindValue(QStringLiteral(":Bintime"), p.Bintime);
    q.bindValue(QStringLiteral(":Eintime"), p.Eintime);
    q.bindValue(QStringLiteral(":Bouttime"), p.Bouttime);
    q.bindValue(QStringLiteral(":Eouttime"), p.Eouttime);
    q.bindValue(QStringLiteral(":Latetime"), p.Latetime);
    q.bindValue(QStringLiteral(":Leavetime"), p.Leavetime);
    q.bindValue(QStringLiteral(":WorkDays"), p.WorkDays);
    q.bindValue(QStringLiteral(":Longtime"), p.Longtime);
    core::bindBool(q, QStringLiteral(":Mustin"), p.Mustin);
    core::bindBool(q, QStringLiteral(":Mustout"), p.Mustout);
    core::bindBool(q, QStringLiteral(":IsOvertime"), p.IsOvertime);
    core::bindBool(q, QStringLiteral(":IsFreetime"), p.IsFreetime);
}

// Whether a period other than exceptId has the name; nullopt on a database error (in error).
std::optional<bool> nameTaken(QSqlDatabase db, const QString &name, int exceptId, QString &error)
{
    QSqlQuery q(db);
    // Timeid<>:Timeid keeps the period being changed out of the count, so saving a period under
    // its own name is no clash. The name is trimmed before the comparison.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM TimeTable WHERE ")
              + core::Dialect::of(db).equalsNoCase(QStringLiteral("Timename"), QStringLiteral(":Timename"))
              + QStringLiteral(" AND Timeid<>:Timeid"));
    q.bindValue(QStringLiteral(":Timename"), name.trimmed());
    q.bindValue(QStringLiteral(":Timeid"), exceptId);
    if (!q.exec() || !q.next()) {
        error = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

// Whether a shift's day or a temporary schedule names the period. Candidate periods of automatic
// scheduling do not hold it: they go with it.
std::optional<bool> periodUsed(QSqlDatabase db, int timeid, QString &error)
{
    // Checks the shift days first and the temporary schedules second, and stops at the first table
    // that has a row. An error in either query gives nullopt with the database's text.
    for (const char *table : {"Schtime", "UserTempshift"}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Timeid=:Timeid").arg(QLatin1String(table)));
        q.bindValue(QStringLiteral(":Timeid"), timeid);
        if (!q.exec() || !q.next()) {
            error = q.lastError().text();
            return std::nullopt;
        }
        if (q.value(0).toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

// A failing SELECT returns the rows gathered so far, which is none, so a caller cannot tell an
// error from an empty table.
std::vector<PeriodRow> ReadPeriods(QSqlDatabase db)
{
    std::vector<PeriodRow> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM TimeTable ORDER BY Timeid")))
        return rows;
    while (q.next())
        rows.push_back(periodOf(q));
    return rows;
}

// When several rows match the name (letter case aside), the one with the lowest Timeid is
// returned. No match or a failed query gives nullopt.
std::optional<PeriodRow> FindPeriodByName(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM TimeTable WHERE ")
              + core::Dialect::of(db).equalsNoCase(QStringLiteral("Timename"), QStringLiteral(":Timename"))
              + QStringLiteral(" ORDER BY Timeid"));
    q.bindValue(QStringLiteral(":Timename"), name.trimmed());
    if (!q.exec() || !q.next())
        return std::nullopt;
    return periodOf(q);
}

ScheduleResult AddPeriod(QSqlDatabase db, const PeriodRow &period)
{
    QString error;
    // Passes 0 as the excepted id, since the new row has no key yet.
    const auto taken = nameTaken(db, period.Timename, 0, error);
    if (!taken)
        return ScheduleResult::failed(error);
    if (*taken)
        return {ScheduleOutcome::DuplicateName, {}, {period.Timename}, 0};
    QSqlQuery q(db);
    // The dialect wraps the insert so that it yields the new Timeid, which execReturningId reads;
    // that key comes back in result.id.
    q.prepare(core::Dialect::of(db).returning(
        QStringLiteral("INSERT INTO TimeTable (Timename,Intime,Outtime,Bintime,Eintime,Bouttime,Eouttime,Latetime,Leavetime,"
                       "WorkDays,Longtime,Mustin,Mustout,IsOvertime,IsFreetime) VALUES (:Timename,:Intime,:Outtime,:Bintime,"
                       ":Eintime,:Bouttime,:Eouttime,:Latetime,:Leavetime,:WorkDays,:Longtime,:Mustin,:Mustout,:IsOvertime,"
                       ":IsFreetime)"),
        QStringLiteral("Timeid")));
    bindPeriod(q, period);
    const auto id = core::execReturningId(q);
    if (!id)
        return ScheduleResult::failed(q.lastError().text());
    ScheduleResult done;
    done.id = int(*id);
    return done;
}

ScheduleResult UpdatePeriod(QSqlDatabase db, const PeriodRow &period)
{
    QString error;
    // The period's own Timeid is excepted, so only another period with the same name blocks the
    // update.
    const auto taken = nameTaken(db, period.Timename, period.Timeid, error);
    if (!taken)
        return ScheduleResult::failed(error);
    if (*taken)
        return {ScheduleOutcome::DuplicateName, {}, {period.Timename}, 0};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE TimeTable SET Timename=:Timename,Intime=:Intime,Outtime=:Outtime,Bintime=:Bintime,"
                             "Eintime=:Eintime,Bouttime=:Bouttime,Eouttime=:Eouttime,Latetime=:Latetime,Leavetime=:Leavetime,"
                             "WorkDays=:WorkDays,Longtime=:Longtime,Mustin=:Mustin,Mustout=:Mustout,IsOvertime=:IsOvertime,"
                             "IsFreetime=:IsFreetime WHERE Timeid=:Timeid"));
    bindPeriod(q, period);
    q.bindValue(QStringLiteral(":Timeid"), period.Timeid);
    if (!q.exec())
        return ScheduleResult::failed(q.lastError().text());
    return {};
}

ScheduleResult DeletePeriod(QSqlDatabase db, int timeid)
{
    QString error;
    // Any reference from a shift day or a temporary schedule returns InUse and deletes nothing.
    const auto used = periodUsed(db, timeid, error);
    if (!used)
        return ScheduleResult::failed(error);
    if (*used)
        return {ScheduleOutcome::InUse, {}, {}, 0};
    // Its candidate rows leave with it: a later period that took its number must not inherit them.
    ScheduleTransaction tx(db);
    // Every early return below destroys tx, which rolls back, so the candidate rows come back if
    // the period's own delete fails.
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    for (const char *table : {"UserAutoClass", "TimeTable"}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE Timeid=:Timeid").arg(QLatin1String(table)));
        q.bindValue(QStringLiteral(":Timeid"), timeid);
        if (!q.exec())
            return ScheduleResult::failed(q.lastError().text());
    }
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {};
}

QString ShownPeriod(const PeriodRow &period)
{
    // A period named Day from 08:00 to 17:00 shows as Day(08:00-17:00); the times are shown as
    // stored.
    return period.Timename + QLatin1Char('(') + period.Intime + QLatin1Char('-') + period.Outtime + QLatin1Char(')');
}

} // namespace personnel
