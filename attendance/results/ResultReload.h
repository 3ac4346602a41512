#pragma once

#include "attendance/engine/ResultTableSet.h"
#include "attendance/engine/StatisticsRun.h"
#include "attendance/results/SavedStatistics.h"
#include "core/jobs/Job.h"

#include <QSqlDatabase>
#include <functional>

// Reloading saved results: the rows of Z_MemRecord, Z_MemUClass and Z_MemAbnor for the chosen
// people and range go through the run's builders, so every result table (the month datasets
// too) is built as a run builds it, and the totals are computed from the stored rows.
namespace attendance {

struct ReloadResult {
    StatisticsRun::Outcome outcome = StatisticsRun::Outcome::Failed;
    QString failure;
    std::optional<StatColumns> columns; // set: the tables hold the reloaded rows
    SavedStatNotes notes;
    int people = 0;
};

// The reload as logic, on the connection of whoever runs it. Looks rows up by the exact user id;
// the stored worked time and presence of a shift come back as they were saved. Stop is seen
// between people; a failure keeps the people done.
ReloadResult reloadResults(QSqlDatabase db, const StatRunRequest &request, const StatRunSnapshot &snapshot,
                           ResultTables tables, core::JobProgress &progress);

// The text that tells what the reload could not use, empty when nothing.
QString reloadNotesText(const SavedStatNotes &notes);

// The reload as a job; `done` gets the outcome and the job's tables on the user-interface thread.
class ResultReloadJob : public core::Job {
public:
    using Done = std::function<void(const ReloadResult &result, ResultTableSet &tables)>;
    ResultReloadJob(StatRunRequest request, StatRunSnapshot snapshot, Done done);

    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    StatRunRequest m_request;
    StatRunSnapshot m_snapshot;
    Done m_done;
    ResultTableSet m_tables;
    ReloadResult m_result;
};

} // namespace attendance
