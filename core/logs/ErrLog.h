#pragma once

#include <QString>

namespace core {

// Records a failed operation in "err.log" of the program folder, section `operation`:
// "err" = the message, "errtime" = now, "lsttime" = the errtime of the failure before.
void WriteErrLog(const QString &operation, const QString &message);

} // namespace core
