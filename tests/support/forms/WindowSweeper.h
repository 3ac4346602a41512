#pragma once

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <functional>

class QTimer;

namespace testsupport::screen {

// Runs something that may open windows (a command, a menu item) and hands every top-level window
// that shows up meanwhile to `seen` once, then closes it (a dialog is rejected, a menu hidden),
// so that a modal loop ends and the next window can come. Terminal work runs on a worker: the
// sweep waits while an operation runs (OpRunning) and a little after.
class WindowSweeper {
public:
    explicit WindowSweeper(std::function<void(QWidget *window)> seen);
    ~WindowSweeper();
    WindowSweeper(const WindowSweeper &) = delete;
    WindowSweeper &operator=(const WindowSweeper &) = delete;

    // The names of the windows seen while action ran (formName of each).
    QStringList run(const std::function<void()> &action);

private:
    void sweep();

    std::function<void(QWidget *)> m_seen;
    QTimer *m_timer;
    QSet<QWidget *> m_before;
    QList<QPointer<QWidget>> m_handled;
    QStringList m_names;
    bool m_inSeen = false;
};

// A window's name in findings: its objectName, else its class name.
QString formName(const QWidget *window);

// Closes a window as the operator would leave it: a dialog rejected, a menu hidden.
void leaveWindow(QWidget *window);

} // namespace testsupport::screen
