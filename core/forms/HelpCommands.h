#pragma once

namespace core {

class TFrmMain;

// The help tab: the local help (S_Help), the support pages on the web (S_AskQuestion,
// S_Question), the about box (S_About) and the updater (S_UpdateProg); the update check ten
// seconds after the window is first shown, and the version text of the status bar.
void InstallHelpCommands(TFrmMain &window);

// The about box, modal.
void S_AboutClick(TFrmMain &window);

} // namespace core
