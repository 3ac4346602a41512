#pragma once

#include "core/database/FolderRule.h"

#include <QList>
#include <QString>

namespace core {

// The folders and links that fail the folder rule, in the operator's language: a line each, with
// its mode, its owner, who else may write and the mend; past five, the first five and how many more.
// Each caller puts its own sentence before them (what was not done, and why).
// Omitted: each line says what is wrong and gives no mend (the caller gives one of its own).
enum class FolderMends { Given, Omitted };
QString folderFaultLines(const QList<FolderFault> &faults, FolderMends mends = FolderMends::Given);

} // namespace core
