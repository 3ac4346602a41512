#pragma once

#include "terminals/protocol/ParamPages.h"

#include <QString>

namespace platform {
class IniFile;
}

namespace terminals {

// The upper limits of the parameter dialog's numeric fields.
namespace paramlimit {
constexpr int Sleep = 250;
constexpr int Volume = 5;
constexpr int RecordAlarm = 5000;
constexpr int RepeatInterval = 250;
constexpr int WiegandHead = 254;
constexpr int LockTime = 15;
} // namespace paramlimit

// A numeric field after an edit: the smaller of its number and the limit, "0" when it is empty or
// not a number.
QString ClampedParamText(const QString &text, int limit);

// The factory settings the dialog's Defaults button shows (nothing is sent).
TerminalParamFields DefaultParamFields();

// Records the values sent in "MachineInfo.dat" [TCParam]. The communication password is not
// written: nothing reads it back, and it must not lie in a file in clear.
bool SaveTCParam(platform::IniFile &file, const TerminalParamFields &fields, int languageIndex);

} // namespace terminals
