#pragma once

#include <functional>

namespace core {

// Ends the program's event loop with an exit code (QCoreApplication::exit). Tests replace the
// handler: called outside a running event loop, Qt would refuse every later event loop of the
// process. nullptr restores QCoreApplication::exit.
void QuitProgram(int exitCode);
void setQuitHandler(std::function<void(int exitCode)> handler);

} // namespace core
