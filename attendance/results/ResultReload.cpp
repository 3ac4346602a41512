/*
 * Rebuilds the result tables from saved rows. It finds the chosen people, clears the result
 * tables, and for each attending person loads their stored punches, shifts and intervals. It then
 * runs them through the same builders, in the same order, that a statistics run uses. A stop is
 * checked before each person. An EngineError from any query ends the loop but keeps the people
 * already rebuilt. ResultReloadJob wraps this in a job and hands the result and its own tables to
 * the callback.
 */
#include "attendance/results/ResultReload.h"

#include "attendance/engine/DayRows.h"
#include "attendance/engine/MonthSheet.h"
#include "attendance/engine/PersonPipeline.h"
#include "attendance/engine/RecordCopy.h"
#include "attendance/engine/ResultRows.h"
#include "attendance/engine/SqlAttendanceRepository.h"
#include "attendance/results/SavedRows.h"
#include "core/jobs/JobContext.h"
#include "core/language/LangFormat.h"
#include "core/language/SectionTexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace attendance {

namespace {

const QString kDay = QStringLiteral("yyyy-MM-dd");

// Prepares and runs a statement with positional values. A prepare or exec failure throws
// EngineError, which reloadResults turns into a Failed outcome.
QSqlQuery bound(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db);
    // Rows are read once, in order, so the query does not need to keep earlier rows.
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw EngineError(dbFailureText(q.lastError().text()));
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw EngineError(dbFailureText(q.lastError().text()));
    return q;
}

// Reads the columns of a row in the order the statement selects them.
class ColumnReader {
public:
    explicit ColumnReader(const QSqlQuery &q) : m_q(q) {}
    // Each read moves to the next column, so the read calls must follow the SELECT list exactly;
    // one skipped read shifts every later field.
    QString text() { return m_q.value(m_next++).toString(); }
    int integer() { return m_q.value(m_next++).toInt(); }
    bool flag() { return integer() != 0; }
    double number() { return m_q.value(m_next++).toDouble(); }

private:
    const QSqlQuery &m_q;
    int m_next = 0;
};

// What every row of the person shares.
template <class Row>
void identify(Row &r, const PersonContext &person)
{
    r.Uid = person.Uid;
    r.UidS = uidText(person.person.Userid);
    r.Userid = person.person.Userid;
    r.Ucode = person.Ucode;
    r.Udept = person.person.Deptname;
    r.Uname = person.person.Name;
}

// The stored shifts of the range's days (not the day after, which a save also stores).
std::vector<TMemUClassRow> loadSavedShifts(QSqlDatabase db, const PersonContext &person, const QDate &from,
                                                 const QDate &to)
{
    // Rows are matched by exact Userid. The range is inclusive by Udate, compared against
    // yyyy-MM-dd day texts.
    QSqlQuery q = bound(db,
                        QStringLiteral("SELECT Udate, TimeName, OnTime, OffTime, SOntime, EOntime, SOfftime, EOfftime, "
                                       "LateTime, EarlyTime, OnFlag, OffFlag, Workday, WorkLong, AOntime, AOfftime, TLate, "
                                       "TEarly, TAdd, IsNoIn, IsNoOut, IsNowork, IsFreeTime, IsOverTime, Memo, MemoTime, "
                                       "AbnorFlag, AOntime2, AOfftime2, UWorktime, AWorktime, UWorkname, Checked "
                                       "FROM Z_MemUClass WHERE uid = ? AND Udate >= ? AND Udate <= ? ORDER BY Udate, OnTime"),
                        {person.person.Userid, from.toString(kDay), to.toString(kDay)});
    std::vector<TMemUClassRow> rows;
    while (q.next()) {
        ColumnReader c(q);
        TMemUClassRow r;
        identify(r, person);
        r.UDate = c.text();
        r.TimeName = c.text();
        r.OnTime = c.text();
        r.OffTime = c.text();
        r.SOntime = c.text();
        r.EOntime = c.text();
        r.SOfftime = c.text();
        r.EOfftime = c.text();
        r.LateTime = c.integer();
        r.EarlyTime = c.integer();
        r.OnFlag = c.flag();
        r.OffFlag = c.flag();
        r.Workday = c.number();
        r.WorkLong = c.integer();
        r.AOntime = c.text();
        r.AOfftime = c.text();
        r.TLate = c.text();
        r.TEarly = c.text();
        r.TAdd = c.text();
        r.IsNoIn = c.flag();
        r.IsNoOut = c.flag();
        r.IsNowork = c.flag();
        r.IsFreeTime = c.flag();
        r.IsOverTime = c.flag();
        r.Memo = c.text();
        r.MemoTime = c.text();
        r.AbnorFlag = c.integer();
        r.AOntime2 = c.text();
        r.AOfftime2 = c.text();
        // As the result rows showed them: the presence and the worked time less breaks.
        r.UWorktime = c.text();
        r.AWorktime = c.text();
        r.UWorkname = c.text();
        r.Checked = c.flag();
        // Characters 11 to 15 of a "yyyy-MM-dd HH:mm:ss" text give HH:mm, so an on time ending "
        // 08:30:00" yields "08:30".
        r.OnTime2 = r.OnTime.mid(11, 5);
        r.OffTime2 = r.OffTime.mid(11, 5);
        // Gives "08:30-17:30" when both times are present, and an empty text when OnTime is too
        // short to hold a time.
        r.ShiftTime = r.OnTime2.isEmpty() ? QString() : r.OnTime2 + QLatin1Char('-') + r.OffTime2;
        rows.push_back(std::move(r));
    }
    return rows;
}

// Every stored interval that overlaps the range.
std::vector<TMemAbnorRow> loadSavedIntervals(QSqlDatabase db, const PersonContext &person, const QDate &from,
                                                   const QDate &to)
{
    // A stored interval is kept when it starts before the day after To and ends after From, so
    // intervals that cross either edge of the range are included.
    QSqlQuery q = bound(db,
                        QStringLiteral("SELECT Begintime, Endtime, Abnorshow, Timelong, Workday, Worklong, Remark "
                                       "FROM Z_MemAbnor WHERE uid = ? AND Begintime < ? AND Endtime > ? ORDER BY Begintime"),
                        {person.person.Userid, to.addDays(1).toString(kDay), from.toString(kDay)});
    std::vector<TMemAbnorRow> rows;
    while (q.next()) {
        ColumnReader c(q);
        TMemAbnorRow r;
        identify(r, person);
        r.Begintime = c.text();
        r.Endtime = c.text();
        r.Abnorshow = c.text();
        r.Timelong = c.text();
        r.Workday = c.number();
        r.Worklong = c.text();
        r.Remark = c.text();
        rows.push_back(std::move(r));
    }
    return rows;
}

// The stored punches from From 00:00:00 to To 23:59:59.
std::vector<TMemRecordRow> loadSavedPunches(QSqlDatabase db, const PersonContext &person, const QDate &from,
                                                  const QDate &to)
{
    // The upper bound is the day after To, with a strict comparison.
    QSqlQuery q = bound(db,
                        QStringLiteral("SELECT Checktime, Utype, Utypename, Sensorid, Timename, Disposeplan, Errorshow, "
                                       "Checked, UAttFlag, UAttFlagName, UWorktype, ULogid FROM Z_MemRecord "
                                       "WHERE uid = ? AND Checktime >= ? AND Checktime < ? ORDER BY Checktime"),
                        {person.person.Userid, from.toString(kDay), to.addDays(1).toString(kDay)});
    std::vector<TMemRecordRow> rows;
    while (q.next()) {
        ColumnReader c(q);
        TMemRecordRow r;
        identify(r, person);
        r.Checktime = c.text();
        r.Utype = c.integer();
        r.Utypename = c.text();
        r.Sensorid = c.integer();
        r.Timename = c.text();
        r.Disposeplan = c.text();
        r.Errorshow = c.text();
        r.Checked = c.flag();
        r.UAttFlag = c.integer();
        r.UAttFlagName = c.text();
        r.UWorktype = c.integer();
        r.ULogid = c.text();
        rows.push_back(std::move(r));
    }
    return rows;
}

// One person's saved rows through the run's builders, in the run's order: month rows, day rows
// with the stored punches listed, record copy and day work time, totals from the stored rows,
// shift results, monthly sheet and day hours.
void rebuildPerson(RunContext &run, QSqlDatabase db, PersonContext &person, const StatRunRequest &request,
                   const std::vector<HolidayRow> &holidays, SavedStatNotes &notes)
{
    // The month sheet is built only for people with a non-zero ClassFlag and only outside a long
    // range. Both month-sheet steps below test this same flag.
    const bool monthSheet = person.person.ClassFlag != 0 && !run.LongRange;
    InsertMonthRows(run, person);
    person.clearWorkingTables();

    const auto shifts = loadSavedShifts(db, person, request.from, request.to);
    const auto intervals = loadSavedIntervals(db, person, request.from, request.to);
    const auto punches = loadSavedPunches(db, person, request.from, request.to);

    // The day rows must exist before the punches are listed into them.
    InitDayRows(run, person);
    for (const TMemRecordRow &saved : punches) {
        // The second argument is the row's 1-based position in load order: 1 for the first saved
        // punch, 2 for the next.
        EvalRow row = savedEvalRow(saved, qint64(person.MemRecord.size()) + 1);
        ListPunchInDayRow(run, person, row.Checktime);
        person.MemRecord.push_back(std::move(row));
    }
    person.MemTab.reserve(shifts.size());
    for (const TMemUClassRow &saved : shifts)
        person.MemTab.push_back(savedShiftInstance(saved));
    // Intervals go straight into the run's shared MemAbnor table, not into the person's working
    // tables.
    for (const TMemAbnorRow &a : intervals)
        run.results.MemAbnor->append(a);
    if (monthSheet)
        InitMonthSheetRows(run, person);

    // From here on the steps follow the run's order. StatSavedUser gets the stored shifts and
    // intervals, so totals come from the saved rows, and it records unusable columns and days in
    // `notes`.
    CopyRecordRows(run, person);
    SumDayPunchPairs(run, person);
    StatSavedUser(run, person, shifts, intervals, holidays, notes);
    BuildShiftResultRows(run, person);
    if (monthSheet) {
        SumMonthSheet(run, person);
        CopyMonthSheetRows(run, person);
    }
    if (!run.LongRange)
        SumDayHours(run, person);
}

} // namespace

ReloadResult reloadResults(QSqlDatabase db, const StatRunRequest &request, const StatRunSnapshot &snapshot,
                           ResultTables tables, core::JobProgress &progress)
{
    ReloadResult result;
    // An invalid range returns before any database work, so the result tables keep their rows.
    if (!request.validRange()) {
        result.outcome = StatisticsRun::Outcome::NotStarted;
        return result;
    }
    try {
        SqlAttendanceRepository repo(db);
        const std::vector<Person> people =
            request.personId ? repo.personById(*request.personId) : repo.peopleOfDepartments(request.departmentIds);
        if (people.empty()) {
            result.outcome = StatisticsRun::Outcome::NoPeople;
            return result;
        }
        const DayNumber from = dayFromDate(request.from), to = dayFromDate(request.to);
        RunContext run(repo, tables, from, to, snapshot.params, snapshot.texts);
        result.columns = run.buildStatColumns();
        // The tables are cleared only after people are found and the columns are built. An early
        // return for an invalid range or no people leaves the previous results in place.
        clearResultTables(tables);
        repo.prepareSqlMemStat();
        // Holidays are read once for everyone, from the fixed early start up to the day after To.
        const std::vector<HolidayRow> holidays = repo.holidays(dayFromCivil(1900, 1, 1), to + 1);

        // Completed is set before the loop; a stop or a caught failure overwrites it.
        result.outcome = StatisticsRun::Outcome::Completed;
        for (std::size_t i = 0; i < people.size(); ++i) {
            if (progress.stopRequested()) {
                result.outcome = StatisticsRun::Outcome::Stopped;
                break;
            }
            const Person &p = people[i];
            progress.progressText(
                core::FormatLangText(snapshot.progress.person, {p.Name + QLatin1Char('(') + p.Userid + QLatin1Char(')')}));
            // Progress counts every person, including those skipped below. For example, with 3
            // people it reports 33, 66 and 100.
            progress.progressPercent(int((i + 1) * 100 / people.size()));
            // A person with Isatt false gets no rows and is not counted in result.people.
            if (!p.Isatt)
                continue;
            PersonContext person(p);
            rebuildPerson(run, db, person, request, holidays, result.notes);
            ++result.people;
        }
        // Reached after a full loop or a stop, but skipped when an EngineError is thrown.
        repo.flushSqlMemStat();
    } catch (const EngineError &e) {
        result.outcome = StatisticsRun::Outcome::Failed;
        result.failure = e.message();
    }
    // Sorting runs on every path that reached the clear, including Stopped and Failed, so partial
    // tables come back sorted.
    sortResultTables(tables);
    return result;
}

QString reloadNotesText(const SavedStatNotes &notes)
{
    // Holds at most two lines, joined by newlines; returns an empty text when neither note
    // applies.
    QStringList lines;
    if (!notes.unknownColumns.isEmpty())
        lines << core::FormatLangText(core::resourceText("SearchResultNoColumn", "以下时间段已不存在，未计入统计：%s"),
                                      {notes.unknownColumns.join(QStringLiteral(", "))});
    if (notes.dayOutsideMonth)
        lines << core::resourceText("SearchResultDayOutside", "有不排班记录不在查询日期范围内，未计入日工时。");
    return lines.join(QLatin1Char('\n'));
}

ResultReloadJob::ResultReloadJob(StatRunRequest request, StatRunSnapshot snapshot, Done done)
    : m_request(std::move(request)), m_snapshot(std::move(snapshot)), m_done(std::move(done))
{
}

void ResultReloadJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    if (!db.isValid()) {
        // Only the failure text is set here; the outcome keeps the ReloadResult default of Failed,
        // and the tables stay empty.
        m_result.failure = dbFailureText(context.databaseError());
        return;
    }
    m_result = reloadResults(db, m_request, m_snapshot, m_tables.tables(), context);
}

void ResultReloadJob::finished(const core::JobEnd &end)
{
    // A job-level error is recorded only when the reload left no failure of its own, so the
    // reload's own failure text wins.
    if (!end.error.isEmpty() && m_result.failure.isEmpty()) {
        m_result.outcome = StatisticsRun::Outcome::Failed;
        m_result.failure = end.error;
    }
    // The callback receives the job's tables whatever the outcome, including after a failure.
    if (m_done)
        m_done(m_result, m_tables);
}

} // namespace attendance
