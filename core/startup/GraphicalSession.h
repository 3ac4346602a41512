#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace core {

// What tells Qt where to draw, read before the application object exists: without any of it Qt
// aborts with advice to reinstall, which sends a user started from a plain console the wrong way.
struct SessionEnvironment {
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QString display;        // DISPLAY (X11)
    QString waylandDisplay; // WAYLAND_DISPLAY
    QStringList arguments;  // the command line: "-platform <name>" chooses a platform too
    QString runtimeDir;     // XDG_RUNTIME_DIR, where a Wayland display's socket lies
};

SessionEnvironment CurrentSessionEnvironment(int argc, char **argv);

// True when a platform is chosen explicitly or an X11 or Wayland display is there.
bool HasGraphicalSession(const SessionEnvironment &session);

// The plain text for a start without one (no language file can be read that early).
QString NoGraphicalSessionMessage();

// Whether a display server answers: `x11` gets DISPLAY's value, `wayland` the socket's path.
struct DisplayProbe {
    std::function<bool(const QString &display)> x11;
    std::function<bool(const QString &socketPath)> wayland;
};

// Connects to the X server's socket (local or TCP, 2 s at most) and to the Wayland socket.
DisplayProbe ConnectingDisplayProbe();

enum class SessionState {
    Ready,
    NoSession,          // nothing tells Qt where to draw
    DisplayUnreachable, // a display is named, but no server answers there: Qt would abort
};

// A platform chosen explicitly is taken as it is; a named display must answer.
SessionState CheckGraphicalSession(const SessionEnvironment &session, const DisplayProbe &probe);

// The plain text for a display that is named but cannot be opened.
QString UnreachableDisplayMessage(const SessionEnvironment &session);

} // namespace core
