#pragma once

#include "terminals/usb/UsbRun.h"

namespace terminals::usb {

// Writes everyone of Userinfo and their templates to the disk at root in the layouts the terminal
// families read: BAK.YG5 with BAK.ZW and BAK-M.ZW; QUELT-C/YG with QUELT-C/ZW; BAK.YG2 with BAK.ZW2;
// BAK.FAC. Each file is written beside its old one under a temporary name and takes its place only
// once complete, so a stopped or failed backup leaves the previous files as they were. A template
// file that receives no template is removed.
UsbOutcome BackupPeopleToDisk(const QString &root, const UsbRun &run);

// The number of people a backup would write.
int CountPeople(QSqlDatabase db);

} // namespace terminals::usb
