/*
 * Decides before Qt starts whether a window can be opened. It reads the display variables and the
 * arguments, counts an explicitly chosen Qt platform as ready without any test, and otherwise
 * tries to connect to the Wayland socket or the X server that the variables name.
 * CheckGraphicalSession takes its probes as a DisplayProbe; ConnectingDisplayProbe supplies the
 * ones that really connect, each attempt waiting at most two seconds. Texts are given for the two
 * ways the check can fail.
 */
#include "core/startup/GraphicalSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace core {

SessionEnvironment CurrentSessionEnvironment(int argc, char **argv)
{
    SessionEnvironment session;
    session.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.display = qEnvironmentVariable("DISPLAY");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        session.arguments << QString::fromLocal8Bit(argv[i]);
    return session;
}

namespace {

bool platformChosen(const SessionEnvironment &session)
{
    if (!session.qpaPlatform.trimmed().isEmpty())
        return true;
    // Qt takes the option with one dash or two, its value as the next argument.
    const qsizetype at = std::max(session.arguments.lastIndexOf(QStringLiteral("-platform")),
                                  session.arguments.lastIndexOf(QStringLiteral("--platform")));
    // The later of the two spellings counts, and a missing one gives -1. For example, "-platform
    // xcb" gives 0 and a value at 1, so true; a trailing "-platform" with nothing after it gives
    // false.
    return at >= 0 && at + 1 < session.arguments.size() && !session.arguments.at(at + 1).isEmpty();
}

// A connected socket within the time, closed again at once.
bool connects(int fd, const sockaddr *address, socklen_t length)
{
    constexpr int timeoutMs = 2000;
    bool ok = ::connect(fd, address, length) == 0;
    // A non-blocking connect usually returns EINPROGRESS; poll waits up to 2 s for the socket to
    // become writable, and SO_ERROR then tells whether the connection succeeded or was refused.
    if (!ok && errno == EINPROGRESS) {
        pollfd waiting{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        ok = ::poll(&waiting, 1, timeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
            && error == 0;
    }
    ::close(fd);
    return ok;
}

// A local socket by path, or in the abstract namespace when `abstract` (as X servers also listen).
bool unixSocketAnswers(const QByteArray &path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name begins with a zero byte in sun_path, which the zeroed address already
    // holds. The size check also leaves room for a terminating zero after a path name.
    const std::size_t offset = abstract ? 1 : 0;
    if (path.isEmpty() || std::size_t(path.size()) + offset >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path + offset, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // The length covers only the bytes used; for an abstract name, trailing zeros would otherwise
    // become part of the name.
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + std::size_t(path.size()));
    return connects(fd, reinterpret_cast<const sockaddr *>(&address), length);
}

bool tcpAnswers(const QByteArray &host, int port)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return false;
    bool ok = false;
    // Tries each resolved address in turn and stops at the first that connects.
    for (const addrinfo *a = found; a && !ok; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd >= 0)
            ok = connects(fd, a->ai_addr, a->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return ok;
}

// "[host]:display[.screen]": a local socket without a host (or "unix"), else TCP port 6000 + display.
bool x11ServerAnswers(const QString &display)
{
    static const QRegularExpression form(QStringLiteral("^(.*):(\\d+)(?:\\.\\d+)?$"));
    const auto match = form.match(display.trimmed());
    if (!match.hasMatch())
        return false;
    const QString host = match.captured(1);
    // For example, ":0" has an empty host and display 0, so the abstract socket /tmp/.X11-unix/X0
    // is tried first and then the file of that name; "server:10.0" connects by TCP to port 6010 on
    // server.
    const int number = match.captured(2).toInt();
    if (host.isEmpty() || host == QLatin1String("unix")) {
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return unixSocketAnswers(path, true) || unixSocketAnswers(path, false);
    }
    return tcpAnswers(host.toLocal8Bit(), 6000 + number);
}

QString waylandSocketPath(const SessionEnvironment &session)
{
    QString name = session.waylandDisplay.trimmed();
    // An absolute WAYLAND_DISPLAY is used as is; a relative "wayland-0" under the runtime dir
    // /run/user/1000 becomes /run/user/1000/wayland-0, and the bare name is used when no runtime
    // dir is set.
    if (QDir::isAbsolutePath(name) || session.runtimeDir.isEmpty())
        return name;
    return session.runtimeDir + QLatin1Char('/') + name;
}

} // namespace

// Only looks at what is set and connects to nothing, unlike CheckGraphicalSession.
bool HasGraphicalSession(const SessionEnvironment &session)
{
    return platformChosen(session) || !session.display.trimmed().isEmpty()
        || !session.waylandDisplay.trimmed().isEmpty();
}

DisplayProbe ConnectingDisplayProbe()
{
    return {x11ServerAnswers, [](const QString &path) { return unixSocketAnswers(QFile::encodeName(path), false); }};
}

SessionState CheckGraphicalSession(const SessionEnvironment &session, const DisplayProbe &probe)
{
    if (platformChosen(session))
        return SessionState::Ready;
    const bool x11 = !session.display.trimmed().isEmpty();
    const bool wayland = !session.waylandDisplay.trimmed().isEmpty();
    if (!x11 && !wayland)
        return SessionState::NoSession;
    // Wayland is tried first and X11 only if that fails; when both are set, either one answering
    // is enough.
    if ((wayland && probe.wayland(waylandSocketPath(session))) || (x11 && probe.x11(session.display)))
        return SessionState::Ready;
    return SessionState::DisplayUnreachable;
}

QString UnreachableDisplayMessage(const SessionEnvironment &session)
{
    // Names DISPLAY when it is set, else WAYLAND_DISPLAY.
    const QString named = !session.display.trimmed().isEmpty()
        ? QStringLiteral("DISPLAY=") + session.display
        : QStringLiteral("WAYLAND_DISPLAY=") + session.waylandDisplay;
    return QStringLiteral(
               "Palvenora Roririzu cannot open the display %1: no display server answers there. "
               "Start it on the desktop, or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running one.")
        .arg(named);
}

QString NoGraphicalSessionMessage()
{
    return QStringLiteral("Palvenora Roririzu needs a graphical session: start it on the desktop, "
                          "or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running one.");
}

} // namespace core
