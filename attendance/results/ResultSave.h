#pragma once

#include "attendance/engine/MemoryTables.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobProgress.h"

#include <QDate>
#include <QSqlDatabase>
#include <functional>
#include <vector>

// Saving the reviewed results into the result tables Z_MemRecord, Z_MemUClass and Z_MemAbnor.
namespace attendance {

// The rows to save, copied from the memory tables (every row, whatever the review filters show).
struct SavedResults {
    std::vector<TMemRecordRow> records;
    std::vector<TMemUClassRow> shifts;
    std::vector<TMemAbnorRow> intervals;
};

struct SaveTexts {
    QString passRecords, passShifts, passIntervals; // [Resource] SaveResultProcess1 ... 3
    QString done;                                   // SaveResultProcess4
    QString stopped;                                // CommProcess3
    QString opLog;                                  // WriteOPLog8

    static SaveTexts load();
};

// The person's id as the result tables key it: the exact user id, else (rows made without it) the
// id text of the grids.
QString savedUid(const QString &userid, const QString &uidS, double uid);

enum class SaveOutcome { Completed, Stopped, Failed };

struct SaveReport {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString error; // what the database said, for a failed pass
    int written = 0;
};

// The three passes, each one transaction in which every row is written over the stored row with
// its full key or added (whatever range was stored before). Stop ends the pass under way after
// its row, keeps what it wrote and skips the others; a failure rolls its pass back.
SaveReport saveResults(QSqlDatabase db, const SavedResults &results, const SaveTexts &texts, core::JobProgress &progress);

// The operation-log line of a save of From ... To: the text, " [", From, " - ", the day after To, "]".
QString saveLogLine(const QString &text, const QDate &from, const QDate &to);

// The save as a job on the worker; `done` gets the report on the user-interface thread.
class ResultSaveJob : public core::Job {
public:
    using Done = std::function<void(const SaveReport &)>;
    ResultSaveJob(SavedResults results, SaveTexts texts, Done done);

    void run(core::JobContext &context) override;
    void finished(const core::JobEnd &end) override;

private:
    SavedResults m_results;
    SaveTexts m_texts;
    Done m_done;
    SaveReport m_report;
};

} // namespace attendance
