#pragma once

namespace terminals {

class IFaceServer;

// The program's face-terminal server. app/main.cpp sets it once before any terminal work;
// SessionOptions::standard hands it to every session. None: face terminals cannot be reached.
void SetProgramFaceServer(IFaceServer *server);
IFaceServer *ProgramFaceServer();

// Start-up: the server listens on [CommSetting] FACENETPort. False when it could not start (this
// build has none, or the port is taken); face terminals then fail, each with its own line.
bool StartFaceControl(IFaceServer &server, int port);
// Exit: the server stops; errors are ignored.
void StopFaceControl(IFaceServer &server);

} // namespace terminals
