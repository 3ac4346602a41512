#pragma once

#include "terminals/usb/TemplateFiles.h"
#include "terminals/usb/UserFiles.h"
#include "terminals/usb/UsbRun.h"

namespace terminals::usb {

// Reads the people and templates of the disk at root into Userinfo and UserFinger: each user file
// of the QUELT-C folder with its template file, then in the root and each machine folder BAK.YG5,
// BAK.ZW, BAK.FAC, BAK.YG2, BAK.ZW2 and BAK-M.ZW.
UsbOutcome RestorePeopleFromDisk(const QString &root, const UsbRun &run);

// One user file: each person updated (a name only when the file has one) or added.
void ImportUserFile(const QString &path, UserFileLayout layout, const UsbRun &run);
// One template file; the person need not exist.
void ImportTemplateFile(const QString &path, TemplateFileLayout layout, const UsbRun &run);

} // namespace terminals::usb
