#include "core/jobs/JobProgressWindow.h"

#include "core/dialogs/OperatorUi.h"

namespace core {

// The posted job, wrapped so that the window ends before the job hands its result over.
class JobProgressWindow::Shown : public Job {
public:
    Shown(JobProgressWindow &window, std::unique_ptr<Job> job) : m_window(window), m_job(std::move(job)) {}

    void run(JobContext &context) override { m_job->run(context); }
    void finished(const JobEnd &end) override
    {
        m_window.end();
        m_job->finished(end);
    }

private:
    JobProgressWindow &m_window;
    std::unique_ptr<Job> m_job;
};

JobProgressWindow::JobProgressWindow(JobRunner &runner, QObject *parent) : QObject(parent), m_runner(runner)
{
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

bool JobProgressWindow::post(const QString &caption, std::unique_ptr<Job> job, std::optional<DbConnectionInfo> database)
{
    if (!job || m_runner.isBusy() || OpRunning)
        return false;
    OpRunning = true;
    if (!m_runner.post(std::make_unique<Shown>(*this, std::move(job)), std::move(database))) {
        OpRunning = false;
        return false;
    }
    m_following = true;
    m_open = false;
    m_caption = caption;
    if (OperatorUi *ui = operatorUi())
        ui->setProgressStopHandler([this] { m_runner.requestStop(); });
    return true;
}

bool JobProgressWindow::open()
{
    OperatorUi *ui = operatorUi();
    if (!m_following || !ui)
        return false;
    if (!m_open) {
        m_open = true;
        ui->progressBegin(100);
        ui->progressCaption(m_caption);
    }
    return true;
}

void JobProgressWindow::end()
{
    if (OperatorUi *ui = operatorUi()) {
        ui->setProgressStopHandler(nullptr);
        if (m_open)
            ui->progressEnd();
    }
    m_following = false;
    m_open = false;
    OpRunning = false;
}

} // namespace core
