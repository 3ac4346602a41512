#pragma once

#include "attendance/engine/PersonPipeline.h"
#include "attendance/engine/StatColumns.h"
#include "attendance/engine/StatRunRequest.h"

#include <functional>
#include <optional>

namespace core {
class JobProgress;
}

namespace attendance {

// The progress texts of a run.
struct StatRunTexts {
    QString caption;   // [Resource] StatAtt: the progress window's title
    QString start;     // [Resource] StatAttProcess1
    QString person;    // [Resource] StatAttProcess2, "%s" for the person
    QString completed; // [Resource] StatAttProcess3
    QString stopped;   // [Resource] CommProcess3
    QString failed;    // [Resource] StatAttFailed: a failure without a text of its own

    static StatRunTexts load();
};

// What a run takes from the user-interface thread before it starts: the parameters, rules and
// statuses and its language texts, so that a run on a worker reads no process-wide state.
struct StatRunSnapshot {
    RunParameters params;
    RunTexts texts;
    StatRunTexts progress;

    static StatRunSnapshot take();
};

// The statistics run ("统计分析") as logic: selects the people, prepares the result tables and runs
// every person through the engine, reporting progress and seeing Stop between people (the person
// under way is always finished). It shows nothing and asks nothing: the caller asks before and
// tells the outcome after. Any failure (a database error, reference data the engine cannot use)
// ends the run with a failure text; the totals of the people done are written all the same, and
// the tables keep what was filled, as after Stop.
class StatisticsRun {
public:
    enum class Outcome {
        NotStarted, // the dates do not make a range
        NoPeople,   // nobody is selected
        Completed,
        Stopped,
        Failed,
    };

    StatisticsRun(AttendanceRepository &repo, ResultTables results, StatRunSnapshot snapshot = StatRunSnapshot::take());

    void setStages(EngineStages *stages) { m_stages = stages ? stages : &m_defaultStages; }
    // Called when the result tables are about to be emptied for this run's rows (columns() is set).
    void setOnBegin(std::function<void()> onBegin) { m_onBegin = std::move(onBegin); }

    Outcome execute(const StatRunRequest &request, core::JobProgress &progress);

    // The failure text of a run that failed.
    const QString &failure() const { return m_failure; }
    int peopleEvaluated() const { return m_evaluated; }
    // People were selected and the run began (the window prepares its result commands).
    bool began() const { return m_began; }
    // MemStat's columns of this run, once built; from then on the result tables hold this run's
    // rows (emptied, then filled person by person, sorted at the end).
    const std::optional<StatColumns> &columns() const { return m_columns; }

private:
    std::vector<Person> selectPeople(const StatRunRequest &request);
    Outcome runPeople(RunContext &run, const std::vector<Person> &people, core::JobProgress &progress);
    void report(core::JobProgress &progress, const QString &text);

    AttendanceRepository &m_repo;
    ResultTables m_results;
    StatRunSnapshot m_snapshot;
    EngineStages m_defaultStages;
    EngineStages *m_stages = &m_defaultStages;
    QString m_failure;
    int m_evaluated = 0;
    bool m_began = false;
    std::optional<StatColumns> m_columns;
    std::function<void()> m_onBegin;
};

// The result tables emptied before a run or a reload (MemStat's columns are rebuilt apart).
void clearResultTables(const ResultTables &tables);
// The result tables in the order the pages and reports show them, at the end of a run or reload.
void sortResultTables(const ResultTables &tables);

} // namespace attendance
