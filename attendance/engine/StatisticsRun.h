#pragma once

#include "attendance/engine/PersonPipeline.h"
#include "attendance/engine/StatColumns.h"

#include <QDate>
#include <QList>
#include <functional>

namespace core {
class ProgressRun;
}

namespace attendance {

// The department tree's selection as the run sees it (the statistics bar's department combo).
struct DeptSelection {
    enum class Kind { None, FirstRoot, OtherRoot, Node };
    Kind kind = Kind::None;
    int deptId = 0;          // the selected node's department id
    bool checked = false;    // the selected node is marked
    QList<int> checkedBelow; // department ids of the marked nodes below it, at any depth
};

// The department ids a selection stands for: a node with a parent gives its id when marked (else 0)
// and the marked ones below it; a root other than the first the people who have left (-1); no
// selection or the first root the operator's own departments ("0,3,5").
QList<int> departmentIds(const DeptSelection &selection, const QString &operatorDeptList);

// What the command takes from the statistics bar.
struct StatRunRequest {
    QDate from, to;
    int personIndex = 0;    // the person combo's item index; 0 is everyone of the department selection
    QString personItem;     // its text: the user id, four blanks and the name
    DeptSelection dept;
    QString operatorDeptList; // LoginUser.DeptList
};

// What the main window does around a run.
struct StatRunHooks {
    // Step before the work: result pages to their first page; the report, export and save commands
    // and the result pages' export and preview buttons disabled; the monthly reports enabled unless
    // the range is long.
    std::function<void(bool longRange)> prepareCommands;
    std::function<void()> reopenStatusQuery;                 // DM.QryStatus reopened
    std::function<void(const StatColumns &)> statColumnsBuilt; // grid columns rebuilt, saved layout applied
    std::function<void(bool enabled)> setRibbonEnabled;
    // After a run that completed or was stopped: the commands enabled again, the review filters applied.
    std::function<void()> finishCommands;
};

// The statistics command ("统计分析"): checks the dates, asks, selects the people, prepares the
// result tables and runs every person through the engine with progress and Stop between people.
// Any failure (a database error, reference data the engine cannot use) ends the run with an
// information box; the window stays usable: ribbon enabled, tables reattached, OpRunning cleared.
class StatisticsRun {
public:
    enum class Outcome { NotStarted, Cancelled, NoPeople, Completed, Stopped, Failed };

    StatisticsRun(AttendanceRepository &repo, ResultTables results, StatRunHooks hooks = {});

    void setStages(EngineStages *stages) { m_stages = stages ? stages : &m_defaultStages; }

    Outcome execute(const StatRunRequest &request);

    // The failure text of the last run that failed.
    const QString &failure() const { return m_failure; }
    int peopleEvaluated() const { return m_evaluated; }

private:
    Outcome runPeople(RunContext &run, const std::vector<Person> &people, core::ProgressRun &progress);
    void finishTables(bool commandsEnabled);

    AttendanceRepository &m_repo;
    ResultTables m_results;
    StatRunHooks m_hooks;
    EngineStages m_defaultStages;
    EngineStages *m_stages = &m_defaultStages;
    QString m_failure;
    int m_evaluated = 0;
};

} // namespace attendance
