/*
 * Reads and writes the reference tables behind the settings pages through Qt SQL: status texts,
 * leave classes, work codes and holidays, plus the conversion between QColor and the stored
 * ViewColor integer. Each add or update first checks its row with a local validator and returns
 * Refused without touching the database when the row fails. Otherwise it prepares one statement,
 * fills it through a shared binder and turns the exec outcome into a RefResult through run.
 * Deletes of several rows all go through deleteRows, which wraps the ids in one transaction, and
 * reads return whatever rows they got.
 */
#include "personnel/settings/ReferenceTables.h"

#include "core/database/Dialect.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace personnel {

namespace {

// Carries the driver's error text so the page can show why a statement failed.
RefResult failed(const QSqlQuery &q)
{
    return {RefOutcome::DatabaseError, q.lastError().text()};
}

RefResult refused()
{
    return {RefOutcome::Refused, {}};
}

// A default RefResult is Done with no text, so success needs nothing filled in.
RefResult run(QSqlQuery &q)
{
    return q.exec() ? RefResult{} : failed(q);
}

// Leave classes and work codes share these five rounding columns, so both binders call this; the
// flags go through core::bindBool rather than bindValue.
void bindRule(QSqlQuery &q, const RoundingRule &r)
{
    q.bindValue(QStringLiteral(":Units"), r.Units);
    q.bindValue(QStringLiteral(":MinUnit"), r.MinUnit);
    q.bindValue(QStringLiteral(":SRControl"), r.SRControl);
    core::bindBool(q, QStringLiteral(":ISaddup"), r.ISaddup);
    core::bindBool(q, QStringLiteral(":IsTimes"), r.IsTimes);
}

// Both sides are trimmed and compared without regard to case, so " Business Trip " matches
// "business trip".
bool isBusinessTrip(const QString &name, const QString &businessTripText)
{
    return name.trimmed().compare(businessTripText.trimmed(), Qt::CaseInsensitive) == 0;
}

// Deletes the rows of the ids in one transaction.
template <typename Id>
RefResult deleteRows(QSqlDatabase db, const QString &sql, const QList<Id> &ids)
{
    // An empty id list still opens and commits a transaction and returns Done.
    if (!db.transaction())
        return {RefOutcome::DatabaseError, db.lastError().text()};
    // Each id gets a fresh query; the first failure rolls back every delete already made, so the
    // table is left as it was.
    for (const Id &id : ids) {
        QSqlQuery q(db);
        q.prepare(sql);
        q.bindValue(QStringLiteral(":id"), id);
        if (!q.exec()) {
            // The query's error is captured first and returned after the rollback.
            RefResult r = failed(q);
            db.rollback();
            return r;
        }
    }
    if (!db.commit())
        return {RefOutcome::DatabaseError, db.lastError().text()};
    return {};
}

} // namespace

int ViewColorFromColor(const QColor &color)
{
    // Red sits in the low byte: yellow (255, 255, 0) gives 0xFF | 0xFF00 = 65535, the schema's
    // default.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor ColorFromViewColor(int viewColor)
{
    // The inverse of ViewColorFromColor: 65535 gives red 255, green 255, blue 0; bits above the
    // third byte are ignored.
    return QColor(viewColor & 0xFF, (viewColor >> 8) & 0xFF, (viewColor >> 16) & 0xFF);
}

RefResult SaveStatus(QSqlDatabase db, int statusId, const QString &statusChar, const QString &statusText)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Status SET StatusChar = :c, StatusText = :t WHERE Statusid = :id"));
    // The texts are cut to 20 and 50 characters before binding; nothing else is checked, so an
    // empty text is stored as given.
    q.bindValue(QStringLiteral(":c"), statusChar.left(20));
    q.bindValue(QStringLiteral(":t"), statusText.left(50));
    q.bindValue(QStringLiteral(":id"), statusId);
    return run(q);
}

// Rows come in Classid order; a failed query returns an empty list, which looks the same as an
// empty table.
QList<LeaveClassRow> ReadLeaveClasses(QSqlDatabase db)
{
    QList<LeaveClassRow> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Classid, Classname, ViewColor, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas, IsLeave "
                               "FROM LeaveClass ORDER BY Classid")))
        return rows;
    while (q.next()) {
        LeaveClassRow r;
        r.Classid = q.value(0).toInt();
        r.Classname = q.value(1).toString();
        r.ViewColor = q.value(2).toInt();
        // Columns 3 to 7 fill the RoundingRule in its declared order: Units, MinUnit, SRControl,
        // ISaddup, IsTimes.
        r.rule = {q.value(3).toInt(), q.value(4).toDouble(), q.value(5).toInt(), core::boolFromDb(q.value(6)), core::boolFromDb(q.value(7))};
        r.Showas = q.value(8).toString();
        r.IsLeave = core::boolFromDb(q.value(9));
        rows << r;
    }
    return rows;
}

static void bindLeaveClass(QSqlQuery &q, const LeaveClassRow &row)
{
    // The name is stored trimmed and cut to 20 characters and Showas is cut to 2; the insert and
    // the update bind the same names.
    q.bindValue(QStringLiteral(":Classname"), row.Classname.trimmed().left(20));
    q.bindValue(QStringLiteral(":ViewColor"), row.ViewColor);
    bindRule(q, row.rule);
    q.bindValue(QStringLiteral(":Showas"), row.Showas.left(2));
    core::bindBool(q, QStringLiteral(":IsLeave"), row.IsLeave);
}

RefResult AddLeaveClass(QSqlDatabase db, const LeaveClassRow &row, const QString &businessTripText)
{
    // A name of only spaces counts as empty; the business-trip text is reserved, so a class can be
    // neither created with it nor renamed to it.
    if (row.Classname.trimmed().isEmpty() || isBusinessTrip(row.Classname, businessTripText))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO LeaveClass (Classname, ViewColor, Units, MinUnit, SRControl, ISaddup, IsTimes, Showas, IsLeave) "
                             "VALUES (:Classname, :ViewColor, :Units, :MinUnit, :SRControl, :ISaddup, :IsTimes, :Showas, :IsLeave)"));
    bindLeaveClass(q, row);
    return run(q);
}

RefResult UpdateLeaveClass(QSqlDatabase db, const LeaveClassRow &row, const QString &businessTripText)
{
    if (row.Classname.trimmed().isEmpty() || isBusinessTrip(row.Classname, businessTripText))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE LeaveClass SET Classname = :Classname, ViewColor = :ViewColor, Units = :Units, MinUnit = :MinUnit, "
                             "SRControl = :SRControl, ISaddup = :ISaddup, IsTimes = :IsTimes, Showas = :Showas, IsLeave = :IsLeave "
                             "WHERE Classid = :Classid"));
    bindLeaveClass(q, row);
    // Classid is bound only here, because the insert leaves it out.
    q.bindValue(QStringLiteral(":Classid"), row.Classid);
    return run(q);
}

RefResult DeleteLeaveClasses(QSqlDatabase db, const QList<int> &classIds)
{
    // Every id is checked before any delete. The first class still named by a UserLeave row stops
    // the whole request with InUse and nothing is deleted, and a failing count query returns
    // DatabaseError.
    for (int id : classIds) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM UserLeave WHERE LeaveClassid = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        if (!q.exec() || !q.next())
            return failed(q);
        if (q.value(0).toInt() > 0)
            return {RefOutcome::InUse, {}};
    }
    return deleteRows(db, QStringLiteral("DELETE FROM LeaveClass WHERE Classid = :id"), classIds);
}

static bool validWorkCode(const WorkCodeRow &row)
{
    // One to seven ASCII digits and nothing else: "0012345" passes, while "12345678" and "12a" are
    // refused.
    static const QRegularExpression id(QStringLiteral("^[0-9]{1,7}$"));
    return id.match(row.workid).hasMatch() && !row.workname.trimmed().isEmpty();
}

static void bindWorkCode(QSqlQuery &q, const WorkCodeRow &row)
{
    q.bindValue(QStringLiteral(":workid"), row.workid);
    // The id is bound as typed text, so leading zeros are kept; the name is trimmed and cut to 20
    // characters.
    q.bindValue(QStringLiteral(":workname"), row.workname.trimmed().left(20));
    bindRule(q, row.rule);
}

RefResult AddWorkCode(QSqlDatabase db, const WorkCodeRow &row)
{
    if (!validWorkCode(row))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO WorkCode (workid, workname, Units, MinUnit, SRControl, ISaddup, IsTimes) "
                             "VALUES (:workid, :workname, :Units, :MinUnit, :SRControl, :ISaddup, :IsTimes)"));
    bindWorkCode(q, row);
    return run(q);
}

// oldId picks the row and row.workid replaces it, so an edit can change the key itself.
RefResult UpdateWorkCode(QSqlDatabase db, const QString &oldId, const WorkCodeRow &row)
{
    if (!validWorkCode(row))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE WorkCode SET workid = :workid, workname = :workname, Units = :Units, MinUnit = :MinUnit, "
                             "SRControl = :SRControl, ISaddup = :ISaddup, IsTimes = :IsTimes WHERE workid = :oldId"));
    bindWorkCode(q, row);
    q.bindValue(QStringLiteral(":oldId"), oldId);
    return run(q);
}

RefResult DeleteWorkCodes(QSqlDatabase db, const QStringList &ids)
{
    // The ids are bound as strings, matching the text workid column.
    return deleteRows(db, QStringLiteral("DELETE FROM WorkCode WHERE workid = :id"), QList<QString>(ids));
}

// BDate is read through DbDateTime and only its date is kept; a failed query gives an empty list.
QList<HolidayRow> ReadHolidays(QSqlDatabase db)
{
    QList<HolidayRow> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Holidayid, Name, BDate, Days FROM Holiday ORDER BY Holidayid")))
        return rows;
    while (q.next())
        rows << HolidayRow{q.value(0).toInt(), q.value(1).toString(), core::DbDateTime::fromDb(q.value(2)).date(), q.value(3).toInt()};
    return rows;
}

static bool validHoliday(const HolidayRow &row)
{
    // Days must lie from 1 to 100, and a null QDate is refused.
    return !row.Name.trimmed().isEmpty() && row.BDate.isValid() && row.Days >= 1 && row.Days <= 100;
}

static void bindHoliday(QSqlQuery &q, const HolidayRow &row)
{
    q.bindValue(QStringLiteral(":Name"), row.Name.trimmed().left(20));
    // The date is bound as the start of its day through the core date helper.
    core::bindDateTime(q, QStringLiteral(":BDate"), core::DbDateTime::startOfDay(row.BDate));
    q.bindValue(QStringLiteral(":Days"), row.Days);
}

RefResult AddHoliday(QSqlDatabase db, const HolidayRow &row)
{
    if (!validHoliday(row))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Holiday (Name, BDate, Days) VALUES (:Name, :BDate, :Days)"));
    bindHoliday(q, row);
    return run(q);
}

RefResult UpdateHoliday(QSqlDatabase db, const HolidayRow &row)
{
    if (!validHoliday(row))
        return refused();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Holiday SET Name = :Name, BDate = :BDate, Days = :Days WHERE Holidayid = :id"));
    bindHoliday(q, row);
    // The row's Holidayid picks the record to change; the insert leaves it to the database.
    q.bindValue(QStringLiteral(":id"), row.Holidayid);
    return run(q);
}

RefResult DeleteHolidays(QSqlDatabase db, const QList<int> &holidayIds)
{
    // The same transaction rules apply as for the other deletes, but holidays get no usage check.
    return deleteRows(db, QStringLiteral("DELETE FROM Holiday WHERE Holidayid = :id"), holidayIds);
}

} // namespace personnel
