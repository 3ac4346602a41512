#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <optional>

namespace core {

// The fault of the file at `path` by untrustedFile, judged through one descriptor (a link is
// followed to its file; any number of names passes). nullopt when it passes or does not exist.
std::optional<FileFault> fileFaultAt(const QString &path);

} // namespace core
