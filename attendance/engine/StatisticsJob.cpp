/*
 * Wraps a StatisticsRun as a job. run works on the worker with the job's own connection and tables
 * and records the result. finished, on the user-interface thread, settles the set-aside rows and
 * hands the result and tables to the done callback.
 */
#include "attendance/engine/StatisticsJob.h"

#include "attendance/engine/SqlAttendanceRepository.h"
#include "core/jobs/JobContext.h"

namespace attendance {

StatisticsJob::StatisticsJob(StatRunRequest request, StatRunSnapshot snapshot, Done done)
    : m_request(std::move(request)), m_snapshot(std::move(snapshot)), m_done(std::move(done))
{
}

StatisticsJob::~StatisticsJob()
{
    giveBackSetAside();
}

void StatisticsJob::replaceResultsOf(const ResultTables &results)
{
    // Rows already set aside are given back first, so one replaced set at most is held.
    giveBackSetAside();
    m_setAside.swapRows(results);
    m_replaced = results;
}

void StatisticsJob::giveBackSetAside()
{
    if (!m_replaced)
        return;
    m_setAside.swapRows(*m_replaced);
    m_replaced.reset();
}

void StatisticsJob::run(core::JobContext &context)
{
    QSqlDatabase db = context.database();
    if (!db.isValid()) {
        m_result.failure = dbFailureText(context.databaseError());
        return;
    }
    SqlAttendanceRepository repository(db);
    StatisticsRun run(repository, m_tables.tables(), m_snapshot);
    run.setStages(m_stages);
    if (m_replaced)
        run.setOnBegin([this] {
            clearResultTables(m_setAside.tables());
            m_replaced.reset();
        });
    m_result.outcome = run.execute(m_request, context);
    m_result.failure = run.failure();
    m_result.began = run.began();
    m_result.columns = run.columns();
    m_result.peopleEvaluated = run.peopleEvaluated();
}

void StatisticsJob::finished(const core::JobEnd &end)
{
    // A job-level error is used only when the run recorded no failure of its own.
    if (!end.error.isEmpty() && m_result.failure.isEmpty()) {
        m_result.outcome = StatisticsRun::Outcome::Failed;
        m_result.failure = end.error;
    }
    if (m_wanted && !m_wanted()) {
        m_result.discarded = true;
        m_replaced.reset(); // the rows set aside are of the same request: they go with the job
    } else {
        giveBackSetAside();
    }
    if (m_done)
        m_done(m_result, m_tables);
}

} // namespace attendance
