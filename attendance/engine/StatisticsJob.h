#pragma once

#include "attendance/engine/ResultTableSet.h"
#include "attendance/engine/StatisticsRun.h"
#include "core/jobs/Job.h"

#include <functional>

namespace attendance {

// How a statistics job ended.
struct StatisticsResult {
    StatisticsRun::Outcome outcome = StatisticsRun::Outcome::Failed;
    QString failure;  // the failure text of a failed run
    bool began = false; // people were selected and the run began
    std::optional<StatColumns> columns; // set: the job's tables hold this run's rows
    int peopleEvaluated = 0;
};

// The statistics run as a job for core::JobRunner. On the worker it reads through the job's own
// connection and fills result tables of its own; when it has ended, on the user-interface thread,
// it gives the outcome and those tables to `done` (to be handed to the program's CalcTables). The run's
// database table MemStat is written on the job's connection, in one transaction at its end.
class StatisticsJob : public core::Job {
public:
    using Done = std::function<void(const StatisticsResult &result, ResultTableSet &tables)>;

    StatisticsJob(StatRunRequest request, StatRunSnapshot snapshot, Done done);

    // Stages to run instead of the engine's own (tests); used on the worker while the job runs.
    void setStages(EngineStages *stages) { m_stages = stages; }
    // Called on the user-interface thread once the run is about to fill its tables, before
    // `done`: the previous results are released there while the worker fills the new ones, so
    // that one set lives at a time, as in a run in place.
    void setReleasePrevious(std::function<void()> release) { m_releasePrevious = std::move(release); }

    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    StatRunRequest m_request;
    StatRunSnapshot m_snapshot;
    Done m_done;
    EngineStages *m_stages = nullptr;
    std::function<void()> m_releasePrevious;
    ResultTableSet m_tables;
    StatisticsResult m_result;
};

} // namespace attendance
