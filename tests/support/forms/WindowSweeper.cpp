/*
 * Reads each top-level window that a run opens, once, and then leaves it. run notes the windows
 * already visible, starts a 10 ms timer and calls the action. If the action opens a modal dialog,
 * action() does not return until that dialog closes, so the timer's sweep reads and leaves windows
 * from inside that loop. Once the action returns, run polls sweep itself until things settle.
 * Windows seen are kept as guarded pointers, and their form names come back in the order seen.
 */
#include "support/forms/WindowSweeper.h"

#include "core/dialogs/OperatorUi.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace testsupport::screen {

namespace {

// How long a command's window may take to show after the command returned, and the longest
// terminal operation waited for.
constexpr int kSettleMs = 150;
constexpr int kOperationMs = 15000;

} // namespace

QString formName(const QWidget *window)
{
    return window->objectName().isEmpty() ? QLatin1String(window->metaObject()->className()) : window->objectName();
}

void leaveWindow(QWidget *window)
{
    if (auto *menu = qobject_cast<QMenu *>(window))
        menu->hide();
    else if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

// The timer has no parent and belongs to the sweeper, which deletes it. The timer is also the
// connection's context object, so the connection ends together with it.
WindowSweeper::WindowSweeper(std::function<void(QWidget *)> seen) : m_seen(std::move(seen)), m_timer(new QTimer)
{
    m_timer->setInterval(10);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { sweep(); });
}

WindowSweeper::~WindowSweeper()
{
    delete m_timer;
}

void WindowSweeper::sweep()
{
    // seen may run an event loop of its own while it reads, and the timer can fire inside that
    // loop. This guard keeps sweep from handing a second window to seen before the first one has
    // been left.
    if (m_inSeen)
        return;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || m_before.contains(w) || m_handled.contains(QPointer<QWidget>(w)))
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && !dialog->isEnabled())
            continue; // busy with a read: seen once it is enabled again
        m_handled << QPointer<QWidget>(w);
        m_names << formName(w);
        m_inSeen = true;
        m_seen(w);
        m_inSeen = false;
        // The window is left only after seen returns, so it is read while still shown. Rejecting a
        // dialog ends its exec loop and gives control back to the code that opened it.
        leaveWindow(w);
        return; // closing may have opened the next; the timer comes again
    }
}

QStringList WindowSweeper::run(const std::function<void()> &action)
{
    // State is reset for each run, so windows handled in an earlier run are neither skipped nor
    // reported again.
    m_before.clear();
    m_handled.clear();
    m_names.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            m_before.insert(w);
    m_timer->start();
    action();
    QDeadlineTimer operation(kOperationMs);
    QDeadlineTimer settle(kSettleMs);
    // The loop runs for at least kSettleMs. While core::OpRunning is true it keeps going, for at
    // most kOperationMs, and restarts the settle time on each pass. For example, an operation that
    // runs 2 s ends the loop about 2.15 s after the action returned.
    while (!settle.hasExpired() || (core::OpRunning && !operation.hasExpired())) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        sweep();
        if (core::OpRunning)
            settle.setRemainingTime(kSettleMs);
    }
    m_timer->stop();
    return m_names;
}

} // namespace testsupport::screen
