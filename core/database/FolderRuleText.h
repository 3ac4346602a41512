#pragma once

#include "core/database/FolderRule.h"

#include <QList>
#include <QString>

namespace core {

// The folders and links that fail the folder rule, in the operator's language: a line each, with
// its mode, its owner, who else may write and the mend; past five, the first five and how many more.
// Each caller puts its own sentence before them (what was not done, and why).
QString folderFaultLines(const QList<FolderFault> &faults);

} // namespace core
