#pragma once

#include "attendance/engine/ResultTableSet.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/jobs/Job.h"

#include <functional>
#include <optional>

namespace attendance {

// How a statistics job ended.
struct StatisticsResult {
    StatisticsRun::Outcome outcome = StatisticsRun::Outcome::Failed;
    QString failure;  // the failure text of a failed run
    bool began = false; // people were selected and the run began
    std::optional<StatColumns> columns; // set: the job's tables hold this run's rows
    int peopleEvaluated = 0;
    bool discarded = false; // nobody is to see what the run made: its tables were dropped
};

// The statistics run as a job for core::JobRunner. On the worker it reads through the job's own
// connection and fills result tables of its own; when it has ended, on the user-interface thread,
// it gives the outcome and those tables to `done` (to be handed to the program's CalcTables). The run's
// database table MemStat is written on the job's connection, in one transaction at its end.
class StatisticsJob : public core::Job {
public:
    using Done = std::function<void(const StatisticsResult &result, ResultTableSet &tables)>;

    StatisticsJob(StatRunRequest request, StatRunSnapshot snapshot, Done done);
    ~StatisticsJob() override;

    // Stages to run instead of the engine's own (tests); used on the worker while the job runs.
    void setStages(EngineStages *stages) { m_stages = stages; }
    // The run replaces the given results (the program's CalcTables) with one set alive at a time,
    // as a run in place does. Their rows are set aside in the job here, on the user-interface
    // thread: their grids show no rows while it runs; fields, filters and column choices stay. The
    // worker frees them when the run begins filling, so that the new rows reuse that memory in the
    // thread that made it. A run that never begins (nobody chosen, a failure before the tables)
    // gives them back unchanged before `done`, and so does a job that is never run.
    void replaceResultsOf(const ResultTables &results);
    // Asked on the user-interface thread when the run has ended: false when nobody is to see what it
    // made any more (the operator who started it is no longer logged on). Its tables and the rows it
    // set aside then go with the job, neither handed over nor given back, and `done` gets a result
    // marked discarded. Unset: always wanted.
    void setWanted(std::function<bool()> wanted) { m_wanted = std::move(wanted); }

    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    void giveBackSetAside();

    StatRunRequest m_request;
    StatRunSnapshot m_snapshot;
    Done m_done;
    std::function<bool()> m_wanted;
    EngineStages *m_stages = nullptr;
    ResultTableSet m_tables;
    ResultTableSet m_setAside;              // the replaced results' rows until the run begins
    std::optional<ResultTables> m_replaced; // set while their rows wait in m_setAside
    StatisticsResult m_result;
};

} // namespace attendance
