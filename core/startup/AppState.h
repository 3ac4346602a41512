#pragma once

#include "core/shutdown/ClosingFlag.h"
#include "platform/DateTimeFormat.h"

#include <QString>
#include <atomic>

namespace core {

// The system's own date separator and date formats, saved before the program sets its own.
extern platform::FormatSettings SysFormat;

// Saves the system's formats into SysFormat, then sets the program's: date "yyyy-mm-dd" with
// "-", time "hh:nn:ss" with ":".
void SetProgramFormats();

// The main window's shared state that other parts of the program read and set.
struct TMainState {
    QString DBConnStr;        // the connection string of the settings
    bool DBConnected = false; // the data module's connection is open
    bool LoggedOn = false;    // an operator is logged on
    bool ReloginMode = false; // the window is shown again after a lock or re-login
    bool DeptTreesDirty = false;
    // Nobody logged on through a login dialog: the start-up proceeds as the administrator.
    bool ProvisionalLogin = false;
    // Counts the operators' logons. Work begun under one logon (a statistics run, a reload of
    // saved results) shows its rows only while it is still the logon in place: after "Log on
    // again" they could be of departments the operator now logged on does not manage.
    unsigned Logons = 0;
};
extern TMainState MainState;

} // namespace core
