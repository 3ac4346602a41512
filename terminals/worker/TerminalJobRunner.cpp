/*
 * Runs one terminal job at a time from the user-interface thread. start wraps the job so it sets a
 * shared done flag, posts it to TerminalWorker and opens the progress window. The worker's signals
 * are relayed to that window and to the operation log. onFinished ends the window's progress and
 * clears busy and core::OpRunning, which start set.
 */
#include "terminals/worker/TerminalJobRunner.h"

#include "core/dialogs/OperatorUi.h"
#include "core/language/LanguageTexts.h"
#include "core/logs/OpLog.h"
#include "core/shutdown/ClosingFlag.h"

#include <algorithm>

namespace terminals {

TerminalJobRunner::TerminalJobRunner(TerminalWorker &worker, QObject *parent) : QObject(parent), m_worker(worker)
{
    // The window is looked up on each signal, since operatorUi() may return null.
    auto ui = [] { return core::operatorUi(); };
    connect(&m_worker, &TerminalWorker::progressLine, this, [ui](const QString &text) {
        if (ui())
            ui()->progressLine(text);
    });
    connect(&m_worker, &TerminalWorker::progressStep, this, [ui](const QString &text) {
        if (ui())
            ui()->progressStep(text);
    });
    connect(&m_worker, &TerminalWorker::progressPosition, this, [ui](int value) {
        if (ui())
            ui()->progressPosition(value);
    });
    connect(&m_worker, &TerminalWorker::progressRange, this, [this, ui](int steps) {
        m_gaugeSteps = std::max(steps, 1);
        if (ui())
            ui()->progressRange(steps);
    });
    connect(&m_worker, &TerminalWorker::opLogLine, this, [](const QString &text) { core::AddOpLog(text); });
    connect(&m_worker, &TerminalWorker::machineOnline, this, &TerminalJobRunner::machineOnline);
    connect(&m_worker, &TerminalWorker::jobFinished, this, &TerminalJobRunner::onFinished);
}

bool TerminalJobRunner::start(const QString &title, int gaugeSteps, TerminalJob job)
{
    // OpRunning also blocks a start while any other operation of the program runs.
    if (m_busy || core::Closing || core::OpRunning)
        return false;
    core::OpRunning = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    // The flag is set after the job's body, even an empty one. It is shared and atomic because the
    // worker thread writes it and this thread reads it.
    job.run = [run = std::move(job.run), done](TerminalJobContext &ctx) {
        if (run)
            run(ctx);
        done->store(true);
    };
    if (!m_worker.post(std::move(job))) {
        core::OpRunning = false;
        return false;
    }
    m_busy = true;
    m_endStep.clear();
    m_ownJobDone = std::move(done);
    m_gaugeSteps = std::max(gaugeSteps, 1);
    emit busyChanged(true);
    if (core::OperatorUi *ui = core::operatorUi()) {
        ui->progressBegin(gaugeSteps);
        ui->progressCaption(title);
    }
    return true;
}

void TerminalJobRunner::onFinished(bool stopped)
{
    // Ignores ends that arrive while idle or before this runner's own job has run, such as the end
    // of a job posted by someone else.
    if (!m_busy || !m_ownJobDone || !m_ownJobDone->load())
        return;
    if (core::OperatorUi *ui = core::operatorUi()) {
        if (!stopped)
            ui->progressPosition(m_gaugeSteps); // done, however far the job reported
        if (stopped)
            ui->progressStep(core::GetLangText(QStringLiteral("Resource"), QStringLiteral("CommProcess3"), QStringLiteral("操作被终止")));
        else if (!m_endStep.isEmpty())
            ui->progressStep(m_endStep);
        else
            ui->progressStep(core::GetLangText(QStringLiteral("Resource"), QStringLiteral("CommProcess2"), QStringLiteral("操作完成")));
        ui->progressEnd();
    }
    // Busy and OpRunning are cleared before finished is emitted, so a handler of finished can
    // start the next job at once.
    m_endStep.clear();
    core::OpRunning = false;
    m_busy = false;
    emit busyChanged(false);
    emit finished(stopped);
}

} // namespace terminals
