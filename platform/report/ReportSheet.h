#pragma once

#include "platform/report/PreparedReport.h"

#include <QString>

namespace platform::report {

// Writes a prepared report as one sheet: every text box in a cell of a grid made of the boxes'
// distinct left and top positions (pages one under the other), texts that are plain numbers as
// numbers ("00123" stays text).
bool writePreparedXlsx(const PreparedReport &report, const QString &path, QString *error = nullptr);

} // namespace platform::report
