/*
 * Holds the program-wide face server pointer, and starts and stops that server, logging why a
 * start did not happen.
 */
#include "terminals/face/FaceControl.h"

#include "terminals/face/IFaceServer.h"

#include <QLoggingCategory>
#include <atomic>

namespace terminals {

namespace {

// Atomic, so a pointer set on one thread is read intact on another.
std::atomic<IFaceServer *> programFaceServer{nullptr};
Q_LOGGING_CATEGORY(faceLog, "palvenora.face")

} // namespace

void SetProgramFaceServer(IFaceServer *server) { programFaceServer = server; }

IFaceServer *ProgramFaceServer() { return programFaceServer.load(); }

bool StartFaceControl(IFaceServer &server, int port)
{
    if (!server.isAvailable()) {
        qCInfo(faceLog) << "no face-terminal server in this build: face terminals cannot be reached";
        return false;
    }
    const int result = server.start(port);
    // Any result other than kFaceQueued logs the port and the result, and the function returns
    // false.
    if (result != kFaceQueued)
        qCWarning(faceLog) << "the face-terminal server did not start on port" << port << "result" << result;
    return result == kFaceQueued;
}

void StopFaceControl(IFaceServer &server)
{
    if (server.isAvailable())
        server.stop();
}

} // namespace terminals
