#pragma once

namespace core {

class TFrmMain;

// Plugs the operators' parts into the main window and the start-up: the login at start-up (the
// shipped administrator's password set from the initial-password setting first), the lock and
// re-login commands, the ribbon rights and the check behind HasRight, and the initial password of
// a newly created database. The department trees and the device groups are the personnel part's.
void InstallLoginAndRights(TFrmMain &window);

// The operators page into settings page 9 (S_ManagerUser, governed) and the own-password page
// into page 11 (S_ModifyPWD), loaded when shown. A change to the own rights applies the ribbon's
// rights again, one to the own departments refills the terminal list.
void InstallOperatorPages(TFrmMain &window);

// S_Lock: the window hides and only its operator may come back. S_ReLoad: anybody may log on.
// Nobody logging on ends the program. While the login window is open the window cannot be
// reached, not through the tray either.
void S_LockClick(TFrmMain &window);
void S_ReLoadClick(TFrmMain &window);

} // namespace core
