#include "core/startup/GraphicalSession.h"

#include <QtGlobal>
#include <algorithm>

namespace core {

SessionEnvironment CurrentSessionEnvironment(int argc, char **argv)
{
    SessionEnvironment session;
    session.qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    session.display = qEnvironmentVariable("DISPLAY");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    for (int i = 1; i < argc; ++i)
        session.arguments << QString::fromLocal8Bit(argv[i]);
    return session;
}

bool HasGraphicalSession(const SessionEnvironment &session)
{
    if (!session.qpaPlatform.trimmed().isEmpty() || !session.display.trimmed().isEmpty()
        || !session.waylandDisplay.trimmed().isEmpty())
        return true;
    // Qt takes the option with one dash or two, its value as the next argument.
    const qsizetype at = std::max(session.arguments.lastIndexOf(QStringLiteral("-platform")),
                                  session.arguments.lastIndexOf(QStringLiteral("--platform")));
    return at >= 0 && at + 1 < session.arguments.size() && !session.arguments.at(at + 1).isEmpty();
}

QString NoGraphicalSessionMessage()
{
    return QStringLiteral("Palvenora Roririzu needs a graphical session: start it on the desktop, "
                          "or set DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) to a running one.");
}

} // namespace core
