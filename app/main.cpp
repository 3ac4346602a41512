// The process: the application object, one running copy, the exit code. The program itself is
// assembled by app/ProgramAssembly.

#include "app/ProgramAssembly.h"
#include "core/forms/FrmMain.h"
#include "core/settings/AttIni.h"
#include "core/settings/OpenSettingsFile.h"
#include "core/settings/OversizedSettings.h"
#include "core/startup/ExitSignals.h"
#include "core/startup/GraphicalSession.h"
#include "core/startup/SingleInstance.h"
#include "platform/AppPaths.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// A message before any window exists, also on the terminal for a start without a desktop.
void plainMessage(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    QMessageBox::warning(nullptr, QStringLiteral("Palvenora Roririzu"), text);
}

} // namespace

int main(int argc, char *argv[])
{
    const core::SessionEnvironment session = core::CurrentSessionEnvironment(argc, argv);
    switch (core::CheckGraphicalSession(session, core::ConnectingDisplayProbe())) {
    case core::SessionState::Ready: break;
    case core::SessionState::NoSession:
        std::fprintf(stderr, "%s\n", qPrintable(core::NoGraphicalSessionMessage()));
        return 1;
    case core::SessionState::DisplayUnreachable:
        std::fprintf(stderr, "%s\n", qPrintable(core::UnreachableDisplayMessage(session)));
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvenora Roririzu"));
    QApplication::setApplicationVersion(QStringLiteral(PALVENORA_VERSION));
    // The tray menu's Exit and the exit command end the program, not closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setAppPathFromExecutable();

    core::SingleInstanceGuard instance;
    // A live copy, whoever's, ends this start with 1; a lock that cannot be taken, with 2.
    if (const auto lock = instance.acquire(); lock != core::SingleInstanceGuard::Result::Acquired) {
        plainMessage(instance.refusalText(lock));
        return lock == core::SingleInstanceGuard::Result::AlreadyRunning ? 1 : 2;
    }

    // Before anything reads the settings: a file far too large, or one the program cannot use, is
    // set aside (the window says so).
    if (const auto aside = core::SetAsideBadSettings(core::attIniPath()); aside && aside->keptAs.isEmpty()) {
        plainMessage(
            aside->reason == core::SetAsideReason::TooLarge
                ? QStringLiteral("The settings file %1 is too large (%2 bytes) and cannot be renamed.")
                      .arg(aside->file)
                      .arg(aside->size)
                : QStringLiteral("The settings file %1 cannot be used and cannot be renamed.").arg(aside->file));
        return 2;
    }
    // Whether another user could write it is seen only before the first write makes it owner-only.
    core::JudgeSettingsFile(core::attIniPath());

    int exitCode = 0;
    {
        app::ProgramAssembly program;
        core::TFrmMain &window = program.window();
        core::ExitSignals exitSignals([&window] { window.exitOnSignal(); }); // SIGTERM, SIGINT, SIGHUP
        if (const auto code = program.start())
            exitCode = *code;
        else
            exitCode = exitSignals.received() ? 0 : app.exec(); // a signal during start-up ended it
    }
    return exitCode;
}
