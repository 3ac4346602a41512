/*
 * Ties a JobRunner's progress signals to the program's shared progress window and to the OpRunning
 * flag. post() wraps the job in Shown, whose finished() ends the window around the wrapped job's
 * own finished(). postSteps() keeps one window across a chain of jobs, each posting the next
 * through postNext() from its finished(). open() shows the window lazily, on the first report or
 * at once for steps, and end() clears the state. The Stop handler set on OperatorUi records the
 * press and forwards it to the runner.
 */
#include "core/jobs/JobProgressWindow.h"

#include "core/dialogs/OperatorUi.h"
#include "core/dialogs/ProgressRun.h"

namespace core {

namespace {
constexpr int kRange = 100; // the bar's range: jobs report percents
} // namespace

// The posted job, wrapped so that the window ends before the job hands its result over.
class JobProgressWindow::Shown : public Job {
public:
    Shown(JobProgressWindow &window, std::unique_ptr<Job> job) : m_window(window), m_job(std::move(job)) {}

    void run(JobContext &context) override { m_job->run(context); }
    void finished(const JobEnd &end) override
    {
        // A single job: end() runs first, so the job's finished() already sees the window closed
        // and OpRunning cleared, and the runner free, because deliver() moved the job out.
        if (!m_window.m_steps) {
            m_window.end();
            m_job->finished(end);
            return;
        }
        // For steps the flag is cleared before the hand-over; postNext() sets it, and the window
        // ends only when this step's finished() posted nothing.
        m_window.m_nextPosted = false;
        m_job->finished(end);
        if (!m_window.m_nextPosted)
            m_window.end();
    }

private:
    JobProgressWindow &m_window;
    std::unique_ptr<Job> m_job;
};

JobProgressWindow::JobProgressWindow(JobRunner &runner, QObject *parent) : QObject(parent), m_runner(runner)
{
    // Reports arrive as queued signals on this object's thread; open() shows the window on the
    // first one, and reports after end() are dropped because m_following is false.
    connect(&m_runner, &JobRunner::progressText, this, [this](const QString &text) {
        if (open())
            operatorUi()->progressStep(text);
    });
    connect(&m_runner, &JobRunner::progressLine, this, [this](const QString &line) {
        if (open())
            operatorUi()->progressLine(line);
    });
    connect(&m_runner, &JobRunner::progressPercent, this, [this](int percent) {
        if (open())
            operatorUi()->progressPosition(percent);
    });
}

JobProgressWindow::~JobProgressWindow()
{
    // A job the runner never handed over (shut down) leaves no Stop pointing here.
    if (m_following)
        if (OperatorUi *ui = operatorUi())
            ui->setProgressStopHandler(nullptr);
}

bool JobProgressWindow::post(const QString &caption, std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database)
{
    // A set OpRunning refuses the post; it is set before the runner's post and cleared again if
    // the runner refuses the job.
    if (!job || m_runner.isBusy() || OpRunning)
        return false;
    OpRunning = true;
    if (!m_runner.post(std::make_unique<Shown>(*this, std::move(job)), std::move(database))) {
        OpRunning = false;
        return false;
    }
    // State is reset only after the runner took the job; m_open false lets the first report open
    // the window under this caption.
    m_following = true;
    m_open = false;
    m_steps = false;
    m_stopPressed = false;
    m_caption = caption;
    if (OperatorUi *ui = operatorUi())
        ui->setProgressStopHandler([this] {
            m_stopPressed = true;
            m_runner.requestStop();
        });
    return true;
}

bool JobProgressWindow::postSteps(const QString &caption, std::unique_ptr<Job> job,
                                  std::optional<DbConnectionInfo> database)
{
    if (!post(caption, std::move(job), std::move(database)))
        return false;
    // Set after post() returned but before the worker's end is delivered as a queued call, so
    // Shown::finished() of this first step already takes the step path.
    m_steps = true;
    open(); // shown at once: its first step may take a while before it reports
    return true;
}

bool JobProgressWindow::postNext(std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database)
{
    // Accepted only while a stepped job is followed, that is from a step's finished(); the runner
    // is free then, since deliver() moved the finished step out first.
    if (!job || !m_following || !m_steps
        || !m_runner.post(std::make_unique<Shown>(*this, std::move(job)), std::move(database)))
        return false;
    // Tells the calling Shown::finished() not to end the window.
    m_nextPosted = true;
    // One Stop for every step: one pressed between the steps stops the next.
    if (m_stopPressed)
        m_runner.requestStop();
    return true;
}

void JobProgressWindow::showOutcome(const QString &text, Bar bar)
{
    if (!open())
        return;
    // Bar::Full sets the bar to kRange even when the job's last report was lower, for example 87.
    if (bar == Bar::Full)
        operatorUi()->progressPosition(kRange);
    operatorUi()->progressStep(text);
    operatorUi()->progressLine(ProgressMemoLine(QString(), text));
}

bool JobProgressWindow::open()
{
    OperatorUi *ui = operatorUi();
    if (!m_following || !ui)
        return false;
    // Range and caption are set once per job; later calls only say whether a window is showing.
    if (!m_open) {
        m_open = true;
        ui->progressBegin(kRange);
        ui->progressCaption(m_caption);
    }
    return true;
}

void JobProgressWindow::end()
{
    if (OperatorUi *ui = operatorUi()) {
        // The Stop handler goes first; progressEnd is sent only if open() had shown the window, so
        // a job that never reported closes nothing.
        ui->setProgressStopHandler(nullptr);
        if (m_open)
            ui->progressEnd();
    }
    // With m_following false, late progress signals and open() do nothing until the next post.
    m_following = false;
    m_open = false;
    m_steps = false;
    OpRunning = false;
}

} // namespace core
