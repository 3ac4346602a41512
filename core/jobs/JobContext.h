#pragma once

#include "core/jobs/JobProgress.h"
#include "core/settings/ConnectionString.h"

#include <QSqlDatabase>
#include <memory>
#include <optional>

namespace core {

class JobRunner;
class ThreadDatabase;

// What a job sees while it runs on the worker thread: its progress reports (queued signals to the
// user-interface thread), Stop, and the worker's own database connection.
class JobContext final : public JobProgress {
public:
    ~JobContext() override; // closes the connection, on the worker thread

    void progressText(const QString &text) override;
    void progressLine(const QString &line) override;
    void progressPercent(int percent) override; // a repeated value is not sent again
    bool stopRequested() const override;

    // The worker's own connection ("palvenora-" + the worker thread's name), opened on first use
    // from the settings the job was posted with; invalid when it was posted without them or the
    // database cannot be opened (databaseError()). Closed when the job ends.
    QSqlDatabase database();
    const QString &databaseError() const { return m_databaseError; }

private:
    friend class JobRunner;
    JobContext(JobRunner &runner, std::optional<DbConnectionInfo> database);

    JobRunner &m_runner;
    std::optional<DbConnectionInfo> m_info;
    std::unique_ptr<ThreadDatabase> m_db;
    QString m_databaseError;
    int m_lastPercent = -1;
};

} // namespace core
