#pragma once

#include <QString>

namespace platform {

// Whether the file is a ZIP archive whose central directory can be read and is consistent: the
// first bytes are a local file header ("PK\3\4") and libzip opens it with its consistency checks.
bool ZipDirectoryReadable(const QString &path);

} // namespace platform
