/*
 * Gives a running job its side of the runner: progress calls are re-emitted as the runner's
 * signals, Stop is read from the runner's atomic flag, and the worker's database connection is
 * opened on the first database() call and lives until the context is destroyed at the job's end.
 */
#include "core/jobs/JobContext.h"

#include "core/database/DbConnection.h"
#include "core/jobs/JobRunner.h"

namespace core {

JobContext::JobContext(JobRunner &runner, std::optional<DbConnectionInfo> database)
    : m_runner(runner), m_info(std::move(database))
{
}

JobContext::~JobContext() = default;

void JobContext::progressText(const QString &text)
{
    emit m_runner.progressText(text);
}

void JobContext::progressLine(const QString &line)
{
    emit m_runner.progressLine(line);
}

void JobContext::progressPercent(int percent)
{
    // Only a changed value is emitted, so a loop that reports the same percent queues one signal;
    // m_lastPercent starts at -1, so a first report of 0 still goes out.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    emit m_runner.progressPercent(percent);
}

bool JobContext::stopRequested() const
{
    return m_runner.m_stop;
}

QSqlDatabase JobContext::database()
{
    if (!m_info)
        return {};
    // The connection is built once: a failed open is not retried, and its error stays in
    // m_databaseError while later calls return an invalid database.
    if (!m_db) {
        m_db = std::make_unique<ThreadDatabase>(*m_info);
        m_databaseError = m_db->error();
    }
    return m_db->isOpen() ? m_db->database() : QSqlDatabase();
}

} // namespace core
