#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace core {

// Turns SIGTERM, SIGINT and SIGHUP (shutdown, Ctrl+C, the end of the session) into a call on the
// user-interface thread, where the exit sequence runs without questions: the handler only writes
// the signal into a pipe that a socket notifier watches. The first signal restores the default
// handlers, so that a second one ends a program whose exit hangs. One instance at a time.
//
// The call may come while a start-up step pumps events, before the main loop runs: the main loop
// is then not entered (received() tells).
class ExitSignals : public QObject {
    Q_OBJECT
public:
    explicit ExitSignals(std::function<void()> exitProgram, QObject *parent = nullptr);
    ~ExitSignals() override; // the default handlers again

    bool installed() const { return m_notifier != nullptr; }
    int received() const { return m_received; } // the signal number, 0 before any

private:
    void onSignal();


    std::function<void()> m_exitProgram;
    QSocketNotifier *m_notifier = nullptr;
    int m_received = 0;
};

} // namespace core
