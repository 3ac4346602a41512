// Creates the long-lived objects and wires the start-up steps together.

#include "attendance/forms/StatisticsCommand.h"
#include "codepage/CodeTables.h"
#include "core/database/DataModule.h"
#include "core/dialogs/OperatorUi.h"
#include "core/forms/FormsOperatorUi.h"
#include "core/forms/FrmMain.h"
#include "core/forms/LoginAndRights.h"
#include "core/language/LanguageTexts.h"
#include "core/params/AttParamLoaders.h"
#include "core/settings/BaseSet.h"
#include "core/startup/ExitSignals.h"
#include "core/startup/SingleInstance.h"
#include "core/startup/StartupHooks.h"
#include "platform/AppPaths.h"
#include "terminals/forms/TerminalSide.h"
#include "terminals/link/TrafficLog.h"
#include "terminals/list/AllTerminalsChecklist.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <memory>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Palvenora Roririzu"));
    QApplication::setApplicationVersion(QStringLiteral(PALVENORA_VERSION));
    // The tray menu's Exit and the exit command end the program, not closing the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    platform::setAppPathFromExecutable();

    core::SingleInstanceGuard instance;
    switch (instance.acquire()) {
    case core::SingleInstanceGuard::Result::Acquired:
        break;
    case core::SingleInstanceGuard::Result::AlreadyRunning:
        plainMessage(QStringLiteral("Already running"));
        return 1;
    case core::SingleInstanceGuard::Result::CannotLock:
        plainMessage(QStringLiteral("Cannot write in the program folder %1.\nThe program needs a folder it may write into.")
                         .arg(platform::AppPath()));
        return 2;
    }

    core::StartupHooks &hooks = core::startupHooks();
    hooks.initCodeTables = [] { codepage::InitCodeTables(); };
    hooks.loadStatusTable = [] { core::LoadStatusTable(); };
    hooks.loadBasePara = [] { core::LoadBasePara(); };
    core::setTerminalChecklistFactory([] { return std::make_unique<terminals::AllTerminalsChecklist>(); });

    core::TDM dataModule;
    dataModule.setLangText(core::GetLangText);

    int exitCode = 0;
    {
        core::TFrmMain window;
        core::FormsOperatorUi operatorUi(&window);
        core::setOperatorUi(&operatorUi);
        core::ExitSignals exitSignals([&window] { window.Exit1Click(); }); // SIGTERM, SIGINT, SIGHUP

        // Each subsystem places its pages and binds its commands.
        core::InstallLoginAndRights(window); // login, lock, rights, operator pages
        auto terminalSide = std::make_unique<terminals::TerminalSide>(window);
        attendance::installStatisticsCommand(window);

        if (const auto code = window.FormCreate()) {
            exitCode = *code;
        } else {
            terminals::TrafficLog::instance().applySettings(core::BaseSet);
            window.show();
            exitCode = exitSignals.received() ? 0 : app.exec(); // a signal during start-up ended it
        }

        terminalSide.reset(); // the terminal worker ends (bounded) before the server and the window go
        core::setOperatorUi(nullptr);
    }
    dataModule.Disconnect();
    return exitCode;
}
