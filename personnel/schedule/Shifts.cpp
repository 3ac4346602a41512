/*
 * Stores shifts and the periods on their cycle days. resolveDays turns the grid's period names
 * into (day, Timeid) pairs before any transaction opens, so unknown names return with nothing
 * written. writeDays then replaces a shift's Schtime rows inside the caller's ScheduleTransaction,
 * whose destructor rolls back on every early return. ReadShiftDays goes the other way, putting the
 * stored rows back into per-day name slots.
 */
#include "personnel/schedule/Shifts.h"

#include "core/database/Dialect.h"
#include "personnel/schedule/Periods.h"
#include "personnel/schedule/ScheduleTransaction.h"

#include <QMap>
#include <algorithm>

namespace personnel {

namespace {

// Reads Schid, Schname, Cycles, Units and IsDefault by position, in the order of kShiftColumns.
ShiftRow shiftOf(const QSqlQuery &q)
{
    return {q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(), core::boolFromDb(q.value(4))};
}

const QString kShiftColumns = QStringLiteral("Schid,Schname,Cycles,Units,IsDefault");

// The grid's names as (BeginDay, Timeid) pairs; the unknown names in unknown.
std::vector<std::pair<int, int>> resolveDays(QSqlDatabase db, const ShiftDays &days, QStringList &unknown)
{
    // ids caches one lookup per distinct name, with -1 for a name that matches no period. A name
    // repeated across days is therefore looked up once and listed in unknown once.
    QMap<QString, int> ids;
    std::vector<std::pair<int, int>> rows;
    for (size_t day = 0; day < days.size(); ++day) {
        for (const QString &name : days[day]) {
            if (name.isEmpty())
                continue;
            if (!ids.contains(name)) {
                const auto period = FindPeriodByName(db, name);
                ids.insert(name, period ? period->Timeid : -1);
            }
            if (const int id = ids.value(name); id >= 0)
                rows.emplace_back(int(day), id);
            else if (!unknown.contains(name))
                unknown << name;
        }
    }
    // Still returns the resolved pairs when some names are unknown, so callers check unknown
    // first. For the days {Day, X} and {Day} with X unknown, the pairs are (0, id of Day) and (1,
    // id of Day) and unknown is [X].
    return rows;
}

// Schtime of the shift replaced, inside the caller's transaction.
bool writeDays(QSqlDatabase db, int schid, const std::vector<std::pair<int, int>> &rows, QString &error)
{
    QSqlQuery q(db);
    // All the shift's Schtime rows are deleted before the inserts, so an empty rows list leaves
    // the shift with no days.
    q.prepare(QStringLiteral("DELETE FROM Schtime WHERE Schid=:Schid"));
    q.bindValue(QStringLiteral(":Schid"), schid);
    if (!runStatement(q, error))
        return false;
    // One prepared insert is rebound for each row. The first failing row stops the loop, and the
    // caller's transaction undoes the delete.
    q.prepare(QStringLiteral("INSERT INTO Schtime (Schid,BeginDay,Timeid) VALUES (:Schid,:BeginDay,:Timeid)"));
    for (const auto &[day, timeid] : rows) {
        q.bindValue(QStringLiteral(":Schid"), schid);
        q.bindValue(QStringLiteral(":BeginDay"), day);
        q.bindValue(QStringLiteral(":Timeid"), timeid);
        if (!runStatement(q, error))
            return false;
    }
    return true;
}

// Counts shifts other than exceptSchid that have the trimmed name under the dialect's comparison.
// A failed query gives nullopt with the text in error.
std::optional<bool> shiftNameTaken(QSqlDatabase db, const QString &name, int exceptSchid, QString &error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Schedule WHERE ")
              + core::Dialect::of(db).equalsNoCase(QStringLiteral("Schname"), QStringLiteral(":Schname"))
              + QStringLiteral(" AND Schid<>:Schid"));
    q.bindValue(QStringLiteral(":Schname"), name.trimmed());
    q.bindValue(QStringLiteral(":Schid"), exceptSchid);
    if (!q.exec() || !q.next()) {
        error = q.lastError().text();
        return std::nullopt;
    }
    return q.value(0).toInt() > 0;
}

} // namespace

std::vector<ShiftRow> ReadShifts(QSqlDatabase db)
{
    std::vector<ShiftRow> rows;
    QSqlQuery q(db);
    // A failing SELECT gives an empty list.
    if (!q.exec(QStringLiteral("SELECT ") + kShiftColumns + QStringLiteral(" FROM Schedule ORDER BY Schid")))
        return rows;
    while (q.next())
        rows.push_back(shiftOf(q));
    return rows;
}

std::optional<ShiftRow> FindShiftByName(QSqlDatabase db, const QString &name)
{
    QSqlQuery q(db);
    // When several shifts match, the one with the lowest Schid is returned.
    q.prepare(QStringLiteral("SELECT ") + kShiftColumns + QStringLiteral(" FROM Schedule WHERE ")
              + core::Dialect::of(db).equalsNoCase(QStringLiteral("Schname"), QStringLiteral(":Schname"))
              + QStringLiteral(" ORDER BY Schid"));
    q.bindValue(QStringLiteral(":Schname"), name.trimmed());
    if (!q.exec() || !q.next())
        return std::nullopt;
    return shiftOf(q);
}

bool HasAnyPeriod(const ShiftDays &days)
{
    return std::any_of(days.begin(), days.end(), [](const DayPeriods &day) {
        return std::any_of(day.begin(), day.end(), [](const QString &name) { return !name.trimmed().isEmpty(); });
    });
}

ShiftDays ReadShiftDays(QSqlDatabase db, int schid, int dayCount)
{
    // A negative dayCount gives no days at all.
    ShiftDays days(size_t(std::max(0, dayCount)));
    QSqlQuery q(db);
    // The LEFT JOIN keeps Schtime rows whose period row is gone. Their name reads empty, so the
    // slot they fill stays empty and is taken again by the next row of that day.
    q.prepare(QStringLiteral("SELECT s.BeginDay, t.Timename FROM Schtime s LEFT JOIN TimeTable t ON s.Timeid=t.Timeid "
                             "WHERE s.Schid=:Schid ORDER BY s.BeginDay, s.Timeid"));
    q.bindValue(QStringLiteral(":Schid"), schid);
    if (!q.exec())
        return days;
    while (q.next()) {
        const int day = q.value(0).toInt();
        // Rows whose BeginDay lies outside 0 to dayCount-1 are skipped, so a cycle of 7 days
        // ignores a stored day 9.
        if (day < 0 || day >= dayCount)
            continue;
        // Each row takes the first empty slot of its day; when no slot is free the row is dropped.
        for (QString &slot : days[size_t(day)]) {
            if (slot.isEmpty()) {
                slot = q.value(1).toString();
                break;
            }
        }
    }
    return days;
}

std::optional<QString> OtherDefaultShift(QSqlDatabase db, int exceptSchid)
{
    QSqlQuery q(db);
    // IsDefault is bound through core::bindBool, the same way it is written. The lowest other
    // Schid wins, and a failed query also gives nullopt.
    q.prepare(QStringLiteral("SELECT Schname FROM Schedule WHERE IsDefault=:IsDefault AND Schid<>:Schid ORDER BY Schid"));
    core::bindBool(q, QStringLiteral(":IsDefault"), true);
    q.bindValue(QStringLiteral(":Schid"), exceptSchid);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

ScheduleResult SaveShiftDays(QSqlDatabase db, int schid, const ShiftDays &days)
{
    QStringList unknown;
    // Names are resolved before the transaction opens, so unknown names return with nothing
    // written; the result still carries schid.
    const auto rows = resolveDays(db, days, unknown);
    if (!unknown.isEmpty())
        return {ScheduleOutcome::UnknownPeriods, {}, unknown, schid};
    ScheduleTransaction tx(db);
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    QString error;
    if (!writeDays(db, schid, rows, error))
        return ScheduleResult::failed(error);
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {ScheduleOutcome::Done, {}, {}, schid};
}

ScheduleResult SaveShift(QSqlDatabase db, const ShiftRow &shift, const std::optional<ShiftDays> &days, bool takeDefault)
{
    QString error;
    // The name check and the period lookups run before the transaction, so a clash or an unknown
    // name returns before any write.
    const auto taken = shiftNameTaken(db, shift.Schname, shift.Schid, error);
    if (!taken)
        return ScheduleResult::failed(error);
    if (*taken)
        return {ScheduleOutcome::DuplicateName, {}, {shift.Schname}, 0};
    QStringList unknown;
    const auto rows = days ? resolveDays(db, *days, unknown) : std::vector<std::pair<int, int>>{};
    if (!unknown.isEmpty())
        return {ScheduleOutcome::UnknownPeriods, {}, unknown, 0};

    ScheduleTransaction tx(db);
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    QSqlQuery q(db);
    int schid = shift.Schid;
    // Schid 0 means a new shift, and the dialect's returning insert yields its key. Any other
    // Schid updates that row.
    if (schid == 0) {
        q.prepare(core::Dialect::of(db).returning(
            QStringLiteral("INSERT INTO Schedule (Schname,Cycles,Units,IsDefault) VALUES (:Schname,:Cycles,:Units,:IsDefault)"),
            QStringLiteral("Schid")));
    } else {
        q.prepare(QStringLiteral("UPDATE Schedule SET Schname=:Schname,Cycles=:Cycles,Units=:Units,IsDefault=:IsDefault "
                                 "WHERE Schid=:Schid"));
        q.bindValue(QStringLiteral(":Schid"), schid);
    }
    // The name is stored trimmed, matching the trimmed name that the duplicate check compared.
    q.bindValue(QStringLiteral(":Schname"), shift.Schname.trimmed());
    q.bindValue(QStringLiteral(":Cycles"), shift.Cycles);
    q.bindValue(QStringLiteral(":Units"), shift.Units);
    core::bindBool(q, QStringLiteral(":IsDefault"), shift.IsDefault);
    if (schid == 0) {
        const auto id = core::execReturningId(q);
        if (!id)
            return ScheduleResult::failed(q.lastError().text());
        schid = int(*id);
    } else if (!runStatement(q, error)) {
        return ScheduleResult::failed(error);
    }
    // Only a shift flagged default and saved with takeDefault clears the flag on every other
    // shift, inside the same transaction. For example, saving shift 3 as default leaves shift 3
    // the only default.
    if (shift.IsDefault && takeDefault) {
        q.prepare(QStringLiteral("UPDATE Schedule SET IsDefault=:IsDefault WHERE Schid<>:Schid"));
        core::bindBool(q, QStringLiteral(":IsDefault"), false);
        q.bindValue(QStringLiteral(":Schid"), schid);
        if (!runStatement(q, error))
            return ScheduleResult::failed(error);
    }
    // Ends q's statement before writeDays runs its own query on the same connection.
    q.finish();
    if (days && !writeDays(db, schid, rows, error))
        return ScheduleResult::failed(error);
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {ScheduleOutcome::Done, {}, {}, schid};
}

ScheduleResult DeleteShift(QSqlDatabase db, int schid)
{
    QSqlQuery q(db);
    // The use check runs before the transaction; any Usershift row naming the shift returns InUse
    // with nothing deleted.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM Usershift WHERE Schid=:Schid"));
    q.bindValue(QStringLiteral(":Schid"), schid);
    if (!q.exec() || !q.next())
        return ScheduleResult::failed(q.lastError().text());
    if (q.value(0).toInt() > 0)
        return {ScheduleOutcome::InUse, {}, {}, schid};
    q.finish();
    ScheduleTransaction tx(db);
    if (!tx.isOpen())
        return ScheduleResult::failed(tx.error());
    QString error;
    // Schtime rows are deleted before the Schedule row; a failure on either returns, and tx rolls
    // back both.
    for (const char *sql : {"DELETE FROM Schtime WHERE Schid=:Schid", "DELETE FROM Schedule WHERE Schid=:Schid"}) {
        q.prepare(QLatin1String(sql));
        q.bindValue(QStringLiteral(":Schid"), schid);
        if (!runStatement(q, error))
            return ScheduleResult::failed(error);
    }
    q.finish();
    if (!tx.commit())
        return ScheduleResult::failed(tx.error());
    return {};
}

} // namespace personnel
