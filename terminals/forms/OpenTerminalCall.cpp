/*
 * Connects dialogs to the worker that holds a single-terminal link open. CallOpenTerminal posts a
 * job and runs a local event loop until a queued notice reports that the job object was destroyed,
 * whether it ran or not. ShowOnOpenTerminal brackets a dialog so that the link is closed and
 * OpRunning is reset however the dialog ends.
 */
#include "terminals/forms/OpenTerminalCall.h"

#include "core/dialogs/OperatorUi.h"
#include "terminals/drivers/TerminalDrivers.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace terminals {

bool CallOpenTerminal(TerminalDrivers &drivers, QWidget *dialog, std::function<bool(const CommandContext &ctx)> work)
{
    struct Outcome {
        bool done = false;
        bool ok = false;
    };
    // Shared by the waiting frame, the reporter and the posted job, so the job can write ok
    // through it.
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QPointer<TerminalDrivers> driversAlive(&drivers);
    // Reports when the job is done with, also when it never ran (the link was gone, the worker
    // shut down), so the wait always ends.
    std::shared_ptr<void> reporter(nullptr, [outcome, waiting, driversAlive](void *) {
        if (!driversAlive)
            return;
        QMetaObject::invokeMethod(
            driversAlive.data(),
            [outcome, waiting] {
                outcome->done = true;
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
    });
    const bool posted = drivers.PostToOpenTerminal([work = std::move(work), outcome, reporter](const CommandContext &ctx) {
        outcome->ok = work(ctx);
    });
    // Leaves the job's copy as the only owner. If the job was discarded during posting, the
    // deleter fires here.
    reporter.reset();
    if (!posted)
        return false;
    // The dialog can be destroyed while the loop processes events, hence the guard on both sides
    // of the wait.
    QPointer<QWidget> guarded(dialog);
    if (guarded)
        guarded->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // done may already be set if the notice ran before this point; the loop is entered only when
    // it has not.
    if (!outcome->done)
        loop.exec();
    QApplication::restoreOverrideCursor();
    if (guarded)
        guarded->setEnabled(true);
    return outcome->ok;
}

void ShowOnOpenTerminal(TerminalDrivers &drivers, const std::function<void()> &show)
{
    // The destructor runs on normal return and during unwinding, so the link is closed and
    // OpRunning cleared in both cases.
    struct CleanUp {
        TerminalDrivers &drivers;
        ~CleanUp()
        {
            drivers.CloseSingleCommand();
            core::OpRunning = false;
        }
    } cleanUp{drivers};
    core::OpRunning = true;
    show();
}

} // namespace terminals
