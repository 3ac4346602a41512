#pragma once

#include <QString>
#include <QStringList>

namespace core {

// What tells Qt where to draw, read before the application object exists: without any of it Qt
// aborts with advice to reinstall, which sends a user started from a plain console the wrong way.
struct SessionEnvironment {
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QString display;        // DISPLAY (X11)
    QString waylandDisplay; // WAYLAND_DISPLAY
    QStringList arguments;  // the command line: "-platform <name>" chooses a platform too
};

SessionEnvironment CurrentSessionEnvironment(int argc, char **argv);

// True when a platform is chosen explicitly or an X11 or Wayland display is there.
bool HasGraphicalSession(const SessionEnvironment &session);

// The plain text for a start without one (no language file can be read that early).
QString NoGraphicalSessionMessage();

} // namespace core
