#pragma once

#include <QString>

namespace platform {

// The program folder (the executable's folder, or what a test points it at), always with a
// trailing "/". Every relative file the program reads or writes is taken from it.
QString AppPath();
void setAppPath(const QString &folder);
// Sets AppPath from the running executable.
void setAppPathFromExecutable();

// Joins a relative path onto AppPath. "\" separators are taken as "/", and each component that
// does not exist with the given letter case is matched without regard to case, so shipped files
// are found however their names are written. A missing file keeps the spelling given.
QString appFile(const QString &relative);

// The same resolution below any folder.
QString resolvePath(const QString &folder, const QString &relative);

} // namespace platform
