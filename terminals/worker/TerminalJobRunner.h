#pragma once

#include "terminals/worker/TerminalWorker.h"

#include <QObject>
#include <atomic>
#include <memory>

namespace terminals {

// The user-interface side of a terminal job: it shows the shared progress window with the job's
// title, sets OpRunning, posts the job and shows what the worker reports (progress lines, the
// gauge, the operation log). At the end the window reads "操作完成" (CommProcess2), or "操作被终止"
// (CommProcess3) after Stop, its Close button is enabled and OpRunning is cleared; a completed job
// leaves the gauge full, a stopped one where it was. While a job
// runs, busyChanged(true) tells the main window to disable its grid, ribbon, terminal list and
// trees. The user-interface thread stays free: nothing here waits for the worker.
class TerminalJobRunner : public QObject {
    Q_OBJECT
public:
    explicit TerminalJobRunner(TerminalWorker &worker, QObject *parent = nullptr);

    // False, with nothing shown, while another job runs or once the program is closing.
    bool start(const QString &title, int gaugeSteps, TerminalJob job);
    bool busy() const { return m_busy; }
    // What the window reads at the end of the running job in place of "操作完成", when the job
    // ran to its end without doing everything (failed, partly done, nothing to do); set before its
    // end reaches the runner.
    void setEndStep(const QString &text) { m_endStep = text; }

signals:
    void busyChanged(bool busy);
    void machineOnline(int clientNumber, bool online);
    void finished(bool stopped);

private:
    void onFinished(bool stopped);

    TerminalWorker &m_worker;
    bool m_busy = false;
    // Set by the runner's own job when it has run: the end of a job posted to the worker by someone
    // else (a single-terminal command's preparation) can still be on its way and is not this one.
    std::shared_ptr<std::atomic<bool>> m_ownJobDone;
    int m_gaugeSteps = 1; // the gauge's steps as the window shows them
    QString m_endStep;
};

} // namespace terminals
