#pragma once

#include <QString>

namespace platform {

// The file name with exactly the given extension (compared with case): "week" and "week.XLSX"
// and "week.txt" become "week.xlsx"; a dot in a folder's name is no extension.
QString forceExtension(const QString &fileName, const QString &extension);

} // namespace platform
