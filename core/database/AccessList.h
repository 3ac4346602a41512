#pragma once

#include "core/database/FolderRule.h"

struct stat;

namespace core {

class AccountsOfOneCheck;

// otherWriterOf with the look-ups of the check it is part of.
OtherWriter otherWriterOf(const QString &path, int fd, const struct stat &info, AccountsOfOneCheck &accounts);

} // namespace core
