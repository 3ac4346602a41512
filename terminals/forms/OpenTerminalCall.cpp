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
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    const bool posted = drivers.PostToOpenTerminal([work = std::move(work), outcome, waiting, &drivers](const CommandContext &ctx) {
        const bool ok = work(ctx);
        QMetaObject::invokeMethod(
            &drivers,
            [outcome, ok, waiting] {
                outcome->done = true;
                outcome->ok = ok;
                if (waiting)
                    waiting->quit();
            },
            Qt::QueuedConnection);
    });
    if (!posted)
        return false;
    QPointer<QWidget> guarded(dialog);
    if (guarded)
        guarded->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!outcome->done)
        loop.exec();
    QApplication::restoreOverrideCursor();
    if (guarded)
        guarded->setEnabled(true);
    return outcome->ok;
}

void ShowOnOpenTerminal(TerminalDrivers &drivers, const std::function<void()> &show)
{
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
