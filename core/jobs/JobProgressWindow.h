#pragma once

#include "core/jobs/JobRunner.h"

#include <QObject>

namespace core {

// Shows a runner's jobs in the program's shared progress window (OperatorUi). The window opens
// with the job's first report, under the caption given when it was posted, so a job that ends
// before reporting anything (nothing to do, refused input) shows none; its Stop asks the runner to
// stop. OpRunning is set from the post until the job ends; at the end the window offers Close
// before the job's own finished() runs.
class JobProgressWindow : public QObject {
    Q_OBJECT
public:
    explicit JobProgressWindow(JobRunner &runner, QObject *parent = nullptr);

    // Posts the job; false, with nothing shown, while the runner is busy, another long operation
    // runs (OpRunning) or the runner was shut down.
    bool post(const QString &caption, std::unique_ptr<Job> job,
              std::optional<DbConnectionInfo> database = std::nullopt);
    JobRunner &runner() { return m_runner; }

private:
    class Shown;
    bool open(); // the window shown for the current job; false when there is none or no window
    void end();

    JobRunner &m_runner;
    bool m_following = false; // a job posted here runs
    bool m_open = false;
    QString m_caption;
};

} // namespace core
