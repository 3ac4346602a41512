#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <optional>

namespace core {

// Whether another user could write the file at `path`, by untrustedFile judged through one
// descriptor (a link is followed to its file; any number of names passes): an OthersMayWrite or
// AnotherOwner fault, else nullopt. What is missing, no regular file or cannot be looked at gives
// nullopt too: those are what reading the file itself says.
std::optional<FileFault> fileFaultAt(const QString &path);

} // namespace core
