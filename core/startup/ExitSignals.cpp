/*
 * Works by the self-pipe method: the handler only writes the signal number as one byte into a
 * non-blocking pipe, and a socket notifier on the read end calls onSignal in the event loop of the
 * object's thread, which runs the exit callback.
 */
#include "core/startup/ExitSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace core {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};

void restoreDefaults()
{
    for (int sig : kSignals)
        std::signal(sig, SIG_DFL);
}

// Only async-signal-safe calls here.
extern "C" void onExitSignal(int sig)
{
    // write may set errno, and the interrupted code must still see the errno it had.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

ExitSignals::ExitSignals(std::function<void()> exitProgram, QObject *parent)
    : QObject(parent), m_exitProgram(std::move(exitProgram))
{
    // An open pipe means another instance is installed; this one then stays uninstalled, and its
    // destructor touches neither the handlers nor the pipe.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignals::onSignal);
    struct sigaction action {};
    action.sa_handler = onExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

ExitSignals::~ExitSignals()
{
    if (!m_notifier)
        return;
    restoreDefaults();
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ExitSignals::onSignal()
{
    unsigned char byte = 0;
    // Drains every pending byte, since several signals can arrive before the notifier fires; only
    // the first signal number is kept.
    while (::read(g_pipe[0], &byte, 1) == 1)
        if (m_received == 0)
            m_received = byte;
    if (m_received == 0)
        return;
    // Disabling the notifier means later bytes never call the exit callback a second time.
    m_notifier->setEnabled(false);
    restoreDefaults();
    if (m_exitProgram)
        m_exitProgram();
}

} // namespace core
