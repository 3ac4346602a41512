#pragma once

#include <QString>

namespace terminals {

// The text a status name is shown with: the names a new database gets for statuses 0 and 1
// ("In" and "Out", written by LoadStatusTable) in the current language, any other name as stored.
// Only the display changes: queries, treatment plans and terminals keep the stored name.
QString StatusDisplayText(const QString &storedText);

} // namespace terminals
