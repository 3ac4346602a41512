/*
 * Runs the attendance statistics for a date range over the chosen people. execute resets the run's
 * state and selects people. It then builds MemStat's columns, clears the result tables, detaches
 * their views and prepares the database MemStat rows before evaluating each person, and flushes
 * those rows afterwards. On every path past selection, the tables are sorted and the views
 * reattached at the end. Outcome, failure text, whether it began, the column layout and the
 * evaluated count stay on the object for the caller.
 */
#include "attendance/engine/StatisticsRun.h"

#include "core/dialogs/ProgressRun.h"
#include "core/jobs/JobProgress.h"
#include "core/language/LangFormat.h"
#include "core/language/LangTextTable.h"

namespace attendance {

namespace {

// The result tables' views are left alone while the run fills them (no signal per row) and see
// the rows once, when they are reattached.
class DetachedViews {
public:
    DetachedViews() = default;
    // Reattaching in the destructor re-enables the views on any exit from execute.
    ~DetachedViews() { reattach(); }
    DetachedViews(const DetachedViews &) = delete;
    DetachedViews &operator=(const DetachedViews &) = delete;

    void detach(const ResultTables &tables)
    {
        m_tables = tables.all();
        for (platform::AbstractMemTable *t : m_tables)
            t->disableControls();
    }
    void reattach()
    {
        for (platform::AbstractMemTable *t : m_tables)
            t->enableControls();
        // Clearing the list makes a second reattach, such as the destructor's after the explicit
        // call, do nothing.
        m_tables.clear();
    }

private:
    std::vector<platform::AbstractMemTable *> m_tables;
};

} // namespace

// Where each text lives in the language file, and its built-in text.
constexpr core::LangTextEntry<StatRunTexts> kStatRunTexts[] = {
    {&StatRunTexts::caption, "Resource", "StatAtt", "考勤统计分析"},
    {&StatRunTexts::start, "Resource", "StatAttProcess1", "正在进行考勤统计分析，请稍等……"},
    {&StatRunTexts::person, "Resource", "StatAttProcess2", "正在审核员工 %s 的考勤数据……"},
    {&StatRunTexts::completed, "Resource", "StatAttProcess3", "考勤统计分析完成！ "},
    {&StatRunTexts::stopped, "Resource", "CommProcess3", "考勤统计分析被终止！ "},
    {&StatRunTexts::failed, "Resource", "StatAttFailed", "考勤统计分析出错，统计已停止。"},
};

StatRunTexts StatRunTexts::load()
{
    return core::loadLangTexts(kStatRunTexts);
}

StatRunSnapshot StatRunSnapshot::take()
{
    return {RunParameters::current(), RunTexts::load(), StatRunTexts::load()};
}

StatisticsRun::StatisticsRun(AttendanceRepository &repo, ResultTables results, StatRunSnapshot snapshot)
    : m_repo(repo), m_results(results), m_snapshot(std::move(snapshot))
{
}

std::vector<Person> StatisticsRun::selectPeople(const StatRunRequest &request)
{
    // A chosen person takes precedence over the department ids.
    if (request.personId)
        return m_repo.personById(*request.personId);
    return m_repo.peopleOfDepartments(request.departmentIds);
}

StatisticsRun::Outcome StatisticsRun::execute(const StatRunRequest &request, core::JobProgress &progress)
{
    m_failure.clear();
    m_evaluated = 0;
    m_began = false;
    m_columns.reset();
    // A bad range returns before any table is touched, so the tables keep their earlier rows.
    if (!request.validRange())
        return Outcome::NotStarted;

    std::vector<Person> people;
    try {
        people = selectPeople(request);
    } catch (const EngineError &e) {
        m_failure = e.message();
        return Outcome::Failed;
    }
    // No people: began stays false and the tables are left untouched.
    if (people.empty())
        return Outcome::NoPeople;
    m_began = true;

    Outcome outcome = Outcome::Failed;
    bool reporting = false;
    DetachedViews detached;
    try {
        RunContext run(m_repo, m_results, dayFromDate(request.from), dayFromDate(request.to), m_snapshot.params,
                       m_snapshot.texts);
        // Columns are built, and may throw on bad names, before onBegin runs, so a failed layout
        // leaves the replaced rows to be given back.
        m_columns = run.buildStatColumns();
        if (m_onBegin)
            m_onBegin();
        clearResultTables(m_results);
        detached.detach(m_results);
        m_repo.prepareSqlMemStat();

        // From here on, a failure is also written as a progress line.
        reporting = true;
        report(progress, m_snapshot.progress.start);
        outcome = runPeople(run, people, progress);
        m_repo.flushSqlMemStat();
        report(progress, outcome == Outcome::Stopped ? m_snapshot.progress.stopped : m_snapshot.progress.completed);
    } catch (const EngineError &e) {
        m_failure = e.message();
    } catch (const std::exception &e) {
        m_failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        m_failure = m_snapshot.progress.failed;
    }

    // The outcome is still Failed only when an exception skipped the assignment from runPeople.
    if (outcome == Outcome::Failed) {
        // The rows of the people completed before the failure are kept, as after Stop.
        try {
            // A second flush error is ignored so that the first failure text is kept.
            m_repo.flushSqlMemStat();
        } catch (const EngineError &) {
        }
        if (m_failure.isEmpty())
            m_failure = m_snapshot.progress.failed;
        if (reporting)
            report(progress, m_failure);
    }
    // Sorting runs on every path that got past selection, failure included.
    sortResultTables(m_results);
    detached.reattach();
    return outcome;
}

void StatisticsRun::report(core::JobProgress &progress, const QString &text)
{
    progress.progressText(text);
    progress.progressLine(core::ProgressMemoLine(QString(), text));
}

void clearResultTables(const ResultTables &tables)
{
    tables.MemRecord2->clear();
    // Record tables get their Lsh sort order back after clearing.
    tables.MemRecord2->sortBy({QStringLiteral("Lsh")});
    tables.MemRec2->clear();
    tables.MemRec2->sortBy({QStringLiteral("Lsh")});
    // MemUClass's filter is dropped before its rows are cleared.
    tables.MemUClass->clearFilter();
    tables.MemUClass->clear();
    tables.MemAbnor->clear();
    tables.MemStat->clear();
    tables.MemDay->clear();
    tables.MemDayHour->clear();
    tables.MemDayList2->clear();
}

StatisticsRun::Outcome StatisticsRun::runPeople(RunContext &run, const std::vector<Person> &people,
                                                core::JobProgress &progress)
{
    const std::size_t count = people.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Person &p = people[i];
        // Stop takes effect between people: the person under way is always finished.
        if (progress.stopRequested())
            return Outcome::Stopped;
        progress.progressText(core::FormatLangText(m_snapshot.progress.person,
                                                   {p.Name + QLatin1Char('(') + p.Userid + QLatin1Char(')')}));
        // The current person counts as done: the 3rd of 8 gives 3 × 100 / 8 = 37.
        progress.progressPercent(int((i + 1) * 100 / count));
        // People with Isatt false show in progress but are neither evaluated nor counted.
        if (!p.Isatt)
            continue;
        PersonContext person(p);
        EvaluatePerson(run, person, *m_stages);
        ++m_evaluated;
    }
    return Outcome::Completed;
}

void sortResultTables(const ResultTables &tables)
{
    tables.MemAbnor->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Begintime")});
    tables.MemStat->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    tables.MemUClass->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Ontime")});
    tables.MemDay->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    tables.MemDayHour->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid")});
    tables.MemDayList2->sortBy({QStringLiteral("Udept"), QStringLiteral("Uid"), QStringLiteral("Udate")});
    // MemAbnor's filter is dropped after sorting, so all its rows show.
    tables.MemAbnor->clearFilter();
}

} // namespace attendance
