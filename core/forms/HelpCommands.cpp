/*
 * Binds the help tab's commands on the main window and fills the start-up hooks for the version
 * and the update check. Each update check creates a TUpdateCheck owned by the window. When the
 * check finishes, it is scheduled for deletion, its result goes to UpdateThreadDone with a
 * callback that opens the updater, and the ribbon rights are applied again.
 */
#include "core/forms/HelpCommands.h"

#include "core/forms/CoreCommands.h"
#include "core/forms/FrmAbout.h"
#include "core/forms/FrmMain.h"
#include "core/startup/StartupHooks.h"
#include "core/update/UpdateCheck.h"
#include "core/update/UpdateOffer.h"

namespace core {

void S_AboutClick(TFrmMain &window)
{
    TFrmAbout about(&window);
    about.exec();
}

void InstallHelpCommands(TFrmMain &window)
{
    // Every command captures the window by reference, so the window must outlive its commands.
    window.bindCommands({{cmd::S_AskQuestion, [&window] { window.ShowWebPage(0); }},
                         {cmd::S_Question, [&window] { window.ShowWebPage(1); }},
                         {cmd::S_Help, [&window] { window.ShowWebPage(2); }},
                         {cmd::S_About, [&window] { S_AboutClick(window); }},
                         {cmd::S_UpdateProg, [&window] {
                              // The help page pressed before is no longer what the operator chose.
                              for (const QString &page : {cmd::S_AskQuestion, cmd::S_Question, cmd::S_Help})
                                  window.command(page)->setChecked(false);
                              S_UpdateProgClick();
                          }}});

    StartupHooks &hooks = startupHooks();
    hooks.currentVersion = [] { return GetCurrentVersion(); };
    hooks.startUpdateCheck = [&window] {
        // A new checker is made for each request, with the window as its parent.
        auto *check = new TUpdateCheck(&window);
        QObject::connect(check, &TUpdateCheck::finished, &window, [check](bool available) {
            // deleteLater is needed because the checker is still emitting the signal that runs
            // this slot.
            check->deleteLater();
            UpdateThreadDone(available, [] { S_UpdateProgClick(); });
            runHook(startupHooks().applyRibbonRights);
        });
        check->start();
    };
}

} // namespace core
