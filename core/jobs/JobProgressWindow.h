#pragma once

#include "core/jobs/JobRunner.h"

#include <QObject>

namespace core {

// Shows a runner's jobs in the program's shared progress window (OperatorUi). The window opens
// with the job's first report, under the caption given when it was posted, so a job that ends
// before reporting anything (nothing to do, refused input) shows none; its Stop asks the runner to
// stop. OpRunning is set from the post until the job ends; at the end the window offers Close
// before the job's own finished() runs (after it, for a job in steps).
class JobProgressWindow : public QObject {
    Q_OBJECT
public:
    explicit JobProgressWindow(JobRunner &runner, QObject *parent = nullptr);
    ~JobProgressWindow() override;

    // Posts the job; false, with nothing shown, while the runner is busy, another long operation
    // runs (OpRunning) or the runner was shut down.
    bool post(const QString &caption, std::unique_ptr<Job> job,
              std::optional<DbConnectionInfo> database = std::nullopt);
    // Posts the first of a job's steps: as post(), but each step's finished() runs before the
    // window ends, so that it may post the next step (postNext) or show the outcome (showOutcome);
    // the window ends after a finished() that posted no next step.
    bool postSteps(const QString &caption, std::unique_ptr<Job> job,
                   std::optional<DbConnectionInfo> database = std::nullopt);
    // From a step's finished(): the next step in the same window, with its lines, OpRunning and a
    // Stop pressed meanwhile. False when the runner does not take it.
    bool postNext(std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database = std::nullopt);
    // From a step's finished(): what happened, as the window's step line and its last log line;
    // Bar::Full fills the bar (the job's reports may stop short of the end).
    enum class Bar { AsLeft, Full };
    void showOutcome(const QString &text, Bar bar = Bar::AsLeft);
    JobRunner &runner() { return m_runner; }

private:
    class Shown;
    bool open(); // the window shown for the current job; false when there is none or no window
    void end();

    JobRunner &m_runner;
    bool m_following = false; // a job posted here runs
    bool m_open = false;
    bool m_steps = false;       // the job runs in steps (postSteps)
    bool m_nextPosted = false;  // the step being handed over posted the next one
    bool m_stopPressed = false; // Stop was pressed during the job's steps
    QString m_caption;
};

} // namespace core
