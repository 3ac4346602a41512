/*
 * Ends the program through a replaceable handler: QuitProgram calls the installed one when set,
 * else QCoreApplication::exit, and setQuitHandler installs or clears it.
 */
#include "core/startup/QuitProgram.h"

#include <QCoreApplication>

namespace core {

namespace {

std::function<void(int)> &installedHandler()
{
    static std::function<void(int)> handler;
    return handler;
}

} // namespace

void QuitProgram(int exitCode)
{
    if (installedHandler())
        installedHandler()(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

void setQuitHandler(std::function<void(int exitCode)> handler)
{
    installedHandler() = std::move(handler);
}

} // namespace core
