/*
 * Reads the engine's inputs from the database and writes its MemStat results. Each read prepares a
 * query with bound values and runs it through run, which turns any failure into an EngineError
 * carrying localized text. Each read then converts the rows into engine structs. A date column
 * that cannot be read stops the run with a message naming the table and column. MemStat output
 * goes through three calls in order: prepareSqlMemStat empties the table and the queue,
 * insertSqlMemStat only queues, and flushSqlMemStat writes the queue in one transaction.
 */
#include "attendance/engine/SqlAttendanceRepository.h"

#include "core/database/DbDateTime.h"
#include "core/database/SchemaUpgrade.h"
#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace attendance {

namespace {

// The text, or the equal one the previous row holds: a person's punches repeat their name,
// department and status, and the result rows keep them for the whole run.
QString sameAsBefore(const std::vector<PunchRow> &rows, QString PunchRow::*field, QString text)
{
    // Only the last row pushed is compared; for the first row, or for a different text, the new
    // text is returned as it is.
    if (!rows.empty() && rows.back().*field == text)
        return rows.back().*field;
    return text;
}

// These are the nine columns that readPeople reads at indexes 0 to 8, and the trailing space lets
// a where clause be appended directly. The left join keeps people with no matching department,
// whose DeptName is then null.
const QString kPersonColumns = QStringLiteral(
    "Select u.Userid, u.Name, u.UserCode, u.Deptid, d.DeptName, u.IsAtt, u.ClassFlag, u.Isrest, u.Isovertime "
    "from Userinfo u left join Dept d on u.Deptid=d.Deptid ");

// These are the fifteen columns that readPeriod reads in this order; autoPeriods lists the same
// columns with a t. prefix and must keep the same order.
const QString kPeriodColumns = QStringLiteral(
    "Timename, Intime, Outtime, Bintime, Eintime, Bouttime, Eouttime, Latetime, Leavetime, WorkDays, Longtime, "
    "Mustin, Mustout, IsFreetime, IsOvertime");

[[noreturn]] void throwDb(const QSqlQuery &q)
{
    throw EngineError(dbFailureText(q.lastError().text()));
}

// Every query except the MemStat insert runs through here, so a failed exec always ends the run
// with an EngineError.
void run(QSqlQuery &q)
{
    if (!q.exec())
        throwDb(q);
}

DayNumber dayColumn(const QSqlQuery &q, int column, const char *table, const char *name)
{
    const QString text = q.value(column).toString();
    // Only the first ten characters are parsed, so a stored date with a time part is read as its
    // date. Text that still does not parse stops the run with a message whose three %s take the
    // table, the column and the raw text.
    const auto day = parseDayText(text.left(10));
    if (!day)
        throw EngineError(core::FormatLangText(
            core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatAttBadDate"),
                              QStringLiteral("表 %s 的 %s 列有无效日期“%s”，统计已停止。")),
            {QString::fromLatin1(table), QString::fromLatin1(name), text}));
    return *day;
}

// The period columns starting at `first`, in kPeriodColumns' order.
Period readPeriod(const QSqlQuery &q, int timeid, int first)
{
    Period p;
    // c advances one column per field, so the struct is filled strictly in kPeriodColumns' order
    // starting at first.
    int c = first;
    p.Timeid = timeid;
    p.Timename = q.value(c++).toString();
    p.Intime = q.value(c++).toString();
    p.Outtime = q.value(c++).toString();
    p.BIntime = q.value(c++).toString();
    p.EIntime = q.value(c++).toString();
    p.BOuttime = q.value(c++).toString();
    p.EOuttime = q.value(c++).toString();
    p.Latetime = q.value(c++).toInt();
    p.Leavetime = q.value(c++).toInt();
    p.Workdays = q.value(c++).toDouble();
    p.Longtime = q.value(c++).toInt();
    p.MustIn = core::boolFromDb(q.value(c++));
    p.MustOut = core::boolFromDb(q.value(c++));
    p.IsFreeTime = core::boolFromDb(q.value(c++));
    p.IsOverTime = core::boolFromDb(q.value(c++));
    return p;
}

std::vector<Person> readPeople(QSqlQuery &q)
{
    std::vector<Person> people;
    while (q.next()) {
        Person p;
        // Userid is trimmed so that padding stored with it does not reach later comparisons; a
        // null Deptid reads as 0.
        p.Userid = q.value(0).toString().trimmed();
        p.Name = q.value(1).toString();
        p.UserCode = q.value(2).toString();
        p.Deptid = q.value(3).toInt();
        p.Deptname = q.value(4).toString();
        p.Isatt = core::boolFromDb(q.value(5));
        p.ClassFlag = q.value(6).toInt();
        p.Isrest = core::boolFromDb(q.value(7));
        p.Isovertime = core::boolFromDb(q.value(8));
        people.push_back(std::move(p));
    }
    return people;
}

} // namespace

QString dbFailureText(const QString &databaseError)
{
    // The database's own error text fills the single %s of the localized message.
    return core::FormatLangText(core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatAttDbError"),
                                                  QStringLiteral("数据库出错，统计已停止：%s")),
                                {databaseError});
}

// The dialect is chosen from the connection once and is used for SQL that differs between
// databases.
SqlAttendanceRepository::SqlAttendanceRepository(QSqlDatabase db) : m_db(db), m_dialect(core::Dialect::of(m_db)) {}

std::vector<Person> SqlAttendanceRepository::personById(const QString &userid)
{
    QSqlQuery q(m_db);
    // Every row with this Userid is returned, and none gives an empty vector.
    q.prepare(kPersonColumns + QStringLiteral("where u.Userid=:Userid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    run(q);
    return readPeople(q);
}

std::vector<Person> SqlAttendanceRepository::peopleOfDepartments(const QList<int> &deptIds)
{
    // An empty list returns nothing without running a query, since "in ()" is not valid SQL.
    if (deptIds.isEmpty())
        return {};
    QStringList marks;
    // One named placeholder per id: ids {3, 7} give "in (:d0,:d1)", and each placeholder is then
    // bound to its id.
    for (qsizetype i = 0; i < deptIds.size(); ++i)
        marks << QStringLiteral(":d%1").arg(i);
    QSqlQuery q(m_db);
    q.prepare(kPersonColumns + QStringLiteral("where u.Deptid in (%1) order by %2")
                                   .arg(marks.join(QLatin1Char(',')), m_dialect.numeric(QStringLiteral("u.Userid"))));
    for (qsizetype i = 0; i < deptIds.size(); ++i)
        q.bindValue(marks[i], deptIds[i]);
    run(q);
    return readPeople(q);
}

std::vector<ShiftAssignment> SqlAttendanceRepository::assignments(const QString &userid, DayNumber from, DayNumber to)
{
    QSqlQuery q(m_db);
    // :BeginDate is bound to the last day and :EndDate to the first, so the condition keeps every
    // assignment overlapping the range, including one that starts before the first day. The newest
    // BeginDate comes first, then the newest EndDate, and Schid breaks remaining ties.
    q.prepare(QStringLiteral("Select Schid, BeginDate, EndDate from Usershift where Userid=:Userid and "
                             "BeginDate<=:BeginDate and EndDate>=:EndDate order by BeginDate desc, EndDate desc, Schid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":BeginDate"), dayText(to));
    q.bindValue(QStringLiteral(":EndDate"), dayText(from));
    run(q);
    std::vector<ShiftAssignment> rows;
    while (q.next())
        rows.push_back({q.value(0).toInt(), dayColumn(q, 1, "Usershift", "BeginDate"),
                        dayColumn(q, 2, "Usershift", "EndDate")});
    return rows;
}

std::vector<ClassSlot> SqlAttendanceRepository::classSlots(int schid)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Select Schid, Schname, Cycles, Units, BeginDay, Timeid, ") + kPeriodColumns
              + QStringLiteral(" from V_Class where Schid=:Schid order by BeginDay, Timeid"));
    q.bindValue(QStringLiteral(":Schid"), schid);
    run(q);
    std::vector<ClassSlot> rows;
    while (q.next()) {
        if (q.value(6).isNull() && q.value(7).isNull())
            continue; // the slot's period no longer exists: the slot gives no work
        ClassSlot s;
        s.Schid = q.value(0).toInt();
        s.Schname = q.value(1).toString();
        s.Cycles = q.value(2).toInt();
        s.Units = q.value(3).toInt();
        s.beginday = q.value(4).toInt();
        // Timeid sits at column 5, just ahead of the period columns that start at 6.
        s.period = readPeriod(q, q.value(5).toInt(), 6);
        rows.push_back(std::move(s));
    }
    return rows;
}

std::vector<HolidayRow> SqlAttendanceRepository::holidays(DayNumber from, DayNumber to)
{
    QSqlQuery q(m_db);
    // Only holidays whose first day falls inside the range are read, with both bounds inclusive as
    // start-of-day times; Days carries each holiday's length.
    q.prepare(QStringLiteral("Select BDate, Days from Holiday where BDate>=:Rq1 and BDate<=:Rq2 order by BDate"));
    core::bindDateTime(q, QStringLiteral(":Rq1"), core::DbDateTime::startOfDay(dateFromDay(from)));
    core::bindDateTime(q, QStringLiteral(":Rq2"), core::DbDateTime::startOfDay(dateFromDay(to)));
    run(q);
    std::vector<HolidayRow> rows;
    while (q.next())
        rows.push_back({dayColumn(q, 0, "Holiday", "BDate"), q.value(1).toInt()});
    return rows;
}

std::vector<TempShiftRow> SqlAttendanceRepository::tempShifts(const QString &userid, DayNumber from, DayNumber to)
{
    QSqlQuery q(m_db);
    // Workdate is compared as day text with both ends inclusive, and rows come back by date, then
    // Timeid.
    q.prepare(QStringLiteral("Select Workdate, Timeid from UserTempshift where Userid=:Userid and Workdate>=:Rq1 "
                             "and Workdate<=:Rq2 order by Workdate, Timeid"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":Rq1"), dayText(from));
    q.bindValue(QStringLiteral(":Rq2"), dayText(to));
    run(q);
    std::vector<TempShiftRow> rows;
    while (q.next())
        rows.push_back({dayColumn(q, 0, "UserTempshift", "Workdate"), q.value(1).toInt()});
    return rows;
}

std::vector<Period> SqlAttendanceRepository::periods()
{
    QSqlQuery q(m_db);
    // Timeid is column 0, so the period columns begin at 1.
    q.prepare(QStringLiteral("Select Timeid, ") + kPeriodColumns + QStringLiteral(" from TimeTable order by Timeid"));
    run(q);
    std::vector<Period> rows;
    while (q.next())
        rows.push_back(readPeriod(q, q.value(0).toInt(), 1));
    return rows;
}

std::vector<Period> SqlAttendanceRepository::autoPeriods(const QString &userid)
{
    QSqlQuery q(m_db);
    // The inner join drops entries whose period no longer exists in TimeTable, and the order
    // follows the Lsh column of UserAutoClass.
    q.prepare(QStringLiteral(
        "Select a.Timeid, t.Timename, t.Intime, t.Outtime, t.Bintime, t.Eintime, t.Bouttime, t.Eouttime, t.Latetime, "
        "t.Leavetime, t.WorkDays, t.Longtime, t.Mustin, t.Mustout, t.IsFreetime, t.IsOvertime "
        "from UserAutoClass a inner join TimeTable t on a.Timeid=t.Timeid where a.Userid=:Userid order by a.Lsh"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    run(q);
    std::vector<Period> rows;
    while (q.next())
        rows.push_back(readPeriod(q, q.value(0).toInt(), 1));
    return rows;
}

std::vector<PunchRow> SqlAttendanceRepository::punches(const QString &userid, Seconds from, Seconds to)
{
    QSqlQuery q(m_db);
    // Rows are read once, in order, so a forward-only query is enough and lets the driver avoid
    // caching them.
    q.setForwardOnly(true);
    // "between" includes both ends; rows whose deviceflag is 1 are left out, while a null
    // deviceflag is kept.
    q.prepare(QStringLiteral(
        "Select Logid, Userid, CheckTime, CheckType, Sensorid, WorkType, AttFlag, Checked, Name, usercode, DeptName, "
        "StatusText from V_Record where Userid=:Userid and CheckTime between :Rq1 and :Rq2 "
        "and (deviceflag is null or deviceflag<>1) order by CheckTime"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    q.bindValue(QStringLiteral(":Rq1"), secondText(from));
    q.bindValue(QStringLiteral(":Rq2"), secondText(to));
    run(q);
    std::vector<PunchRow> rows;
    while (q.next()) {
        PunchRow p;
        p.Logid = q.value(0).toLongLong();
        // Userid is trimmed and, like the text columns below, shares the previous row's string
        // when the two are equal.
        p.Userid = sameAsBefore(rows, &PunchRow::Userid, q.value(1).toString().trimmed());
        const auto t = parseDateTimeText(q.value(2).toString());
        if (!t)
            continue; // not a time: never stored by this program, not a punch
        p.Checktime = *t;
        p.Checktype = q.value(3).toInt();
        p.Sensorid = q.value(4).toInt();
        p.WorkType = q.value(5).toInt();
        p.AttFlag = q.value(6).toInt();
        p.Checked = core::boolFromDb(q.value(7));
        p.Name = sameAsBefore(rows, &PunchRow::Name, q.value(8).toString());
        p.usercode = sameAsBefore(rows, &PunchRow::usercode, q.value(9).toString());
        p.DeptName = sameAsBefore(rows, &PunchRow::DeptName, q.value(10).toString());
        p.StatusText = sameAsBefore(rows, &PunchRow::StatusText, q.value(11).toString());
        rows.push_back(std::move(p));
    }
    return rows;
}

std::vector<LeaveRecord> SqlAttendanceRepository::leaves(const QString &userid, DayNumber from, DayNumber to)
{
    // The texts "EndTime > 'yyyy-mm-dd'" compared: a leave ending at the first day's midnight still
    // counts, one beginning at the midnight after the last day does not.
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("Select Lsh, Userid, BeginTime, EndTime, LeaveClassid, Whys from UserLeave "
                             "where Userid=:Userid and BeginTime<:Rq1 and EndTime>=:Rq2 order by Lsh"));
    q.bindValue(QStringLiteral(":Userid"), userid);
    // Example: for days D1 to D3 the bounds are D4 00:00 and D1 00:00. BeginTime must be strictly
    // before the first bound, and EndTime at or after the second.
    core::bindDateTime(q, QStringLiteral(":Rq1"), core::DbDateTime::startOfDay(dateFromDay(to + 1)));
    core::bindDateTime(q, QStringLiteral(":Rq2"), core::DbDateTime::startOfDay(dateFromDay(from)));
    run(q);
    std::vector<LeaveRecord> rows;
    while (q.next()) {
        const auto begin = parseDateTimeText(q.value(2).toString());
        const auto end = parseDateTimeText(q.value(3).toString());
        if (!begin || !end)
            continue; // not a time: never stored by this program
        LeaveRecord l;
        l.Lsh = q.value(0).toLongLong();
        l.Userid = q.value(1).toString().trimmed();
        l.BeginTime = *begin;
        l.EndTime = *end;
        l.LeaveClassid = q.value(4).toInt();
        l.Whys = q.value(5).toString();
        rows.push_back(std::move(l));
    }
    return rows;
}

std::vector<LeaveClassRow> SqlAttendanceRepository::leaveClasses()
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Select Classid, Classname, ViewColor, Units, MinUnit, SRControl, ISaddup, IsTimes, "
                             "Showas, IsLeave from LeaveClass order by Classid"));
    run(q);
    std::vector<LeaveClassRow> rows;
    // The ten columns fill LeaveClassRow positionally, so the select's column order must match the
    // struct's fields.
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                        q.value(4).toDouble(), q.value(5).toInt(), core::boolFromDb(q.value(6)),
                        core::boolFromDb(q.value(7)), q.value(8).toString(), core::boolFromDb(q.value(9))});
    return rows;
}

std::vector<WorkCodeRow> SqlAttendanceRepository::workCodes()
{
    QSqlQuery q(m_db);
    // workid is read as text, not as a number.
    q.prepare(QStringLiteral("Select workid, workname, IsTimes, Units, MinUnit, SRControl from WorkCode order by workid"));
    run(q);
    std::vector<WorkCodeRow> rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), core::boolFromDb(q.value(2)), q.value(3).toInt(),
                        q.value(4).toDouble(), q.value(5).toInt()});
    return rows;
}

void SqlAttendanceRepository::prepareSqlMemStat()
{
    // When the database reports no error text, the table name alone becomes the message.
    if (!core::EnsureMemStatTable(m_db))
        throw EngineError(dbFailureText(m_db.lastError().text().isEmpty() ? QStringLiteral("MemStat")
                                                                          : m_db.lastError().text()));
    // Rows queued by an earlier run are dropped before the table itself is emptied, and this
    // delete is not part of the flush's transaction.
    m_waitingMemStat.clear();
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("Delete from MemStat"));
    run(q);
}

void SqlAttendanceRepository::insertSqlMemStat(const SqlMemStatRow &r)
{
    // Written with the run's other rows at its end: one transaction, none open while events run.
    m_waitingMemStat.push_back(r);
}

void SqlAttendanceRepository::flushSqlMemStat()
{
    // An empty queue means no transaction is opened and nothing is written.
    if (m_waitingMemStat.empty())
        return;
    std::vector<SqlMemStatRow> rows;
    // The queue is emptied before writing, so after a failure the rows are gone and a second flush
    // writes nothing.
    rows.swap(m_waitingMemStat);
    if (!m_db.transaction())
        throw EngineError(dbFailureText(m_db.lastError().text()));
    QSqlQuery q(m_db);
    // The insert is prepared once and rebound for each row.
    q.prepare(QStringLiteral(
        "Insert into MemStat (Userid, Udept, Uname, Normal, Actual, Latetime, Earlytime, Absenttime, Overtime, Noin, "
        "Noout, Awaytime, BLeave, Leave, Freeovertime, Worktime, Attrate) values (:Userid, :Udept, :Uname, :Normal, "
        ":Actual, :Latetime, :Earlytime, :Absenttime, :Overtime, :Noin, :Noout, :Awaytime, :BLeave, :Leave, "
        ":Freeovertime, :Worktime, :Attrate)"));
    // The columns are not null: an empty text is bound as empty, never as NULL.
    auto text = [](const QString &s, int width) { return s.isNull() ? QStringLiteral("") : s.left(width); };
    for (const SqlMemStatRow &r : rows) {
        // Userid is cut to 20 characters; Udept and Uname are cut to 50.
        q.bindValue(QStringLiteral(":Userid"), text(r.Userid, 20));
        q.bindValue(QStringLiteral(":Udept"), text(r.Udept, 50));
        q.bindValue(QStringLiteral(":Uname"), text(r.Uname, 50));
        q.bindValue(QStringLiteral(":Normal"), r.Normal);
        q.bindValue(QStringLiteral(":Actual"), r.Actual);
        q.bindValue(QStringLiteral(":Latetime"), r.Latetime);
        q.bindValue(QStringLiteral(":Earlytime"), r.Earlytime);
        q.bindValue(QStringLiteral(":Absenttime"), r.Absenttime);
        q.bindValue(QStringLiteral(":Overtime"), r.Overtime);
        q.bindValue(QStringLiteral(":Noin"), r.Noin);
        q.bindValue(QStringLiteral(":Noout"), r.Noout);
        q.bindValue(QStringLiteral(":Awaytime"), r.Awaytime);
        q.bindValue(QStringLiteral(":BLeave"), r.BLeave);
        q.bindValue(QStringLiteral(":Leave"), r.Leave);
        q.bindValue(QStringLiteral(":Freeovertime"), r.Freeovertime);
        q.bindValue(QStringLiteral(":Worktime"), r.Worktime);
        q.bindValue(QStringLiteral(":Attrate"), r.Attrate);
        if (!q.exec()) {
            // The insert's error is kept before the rollback so that the thrown message names it.
            const QString error = q.lastError().text();
            m_db.rollback();
            throw EngineError(dbFailureText(error));
        }
    }
    if (!m_db.commit()) {
        // The commit's error is read before the rollback, which can replace the connection's last
        // error.
        const QString error = m_db.lastError().text();
        m_db.rollback();
        throw EngineError(dbFailureText(error));
    }
}

} // namespace attendance
