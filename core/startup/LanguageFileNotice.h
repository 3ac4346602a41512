#pragma once

#include "core/database/TrustedScript.h"

#include <QString>
#include <optional>

namespace core {

// The language file in use holds the words of every box: one that others could write says what
// they chose, in the notice about itself too. So that notice, with its mend, is in the program's
// built-in words (English, or Chinese as the program's own default), chosen by the current
// language, never read from that file.

// The line that puts back a fresh copy of the file, NEW standing for the same file of the package
// or of the source's dist/Languages/: a copy over it, or chmod alone, would leave a process that
// holds it open writing. nullopt where the path holds a control character.
std::optional<QString> languageReplaceLine(const QString &file);

// What is wrong with the language file and its mend. `onlyGroup`: the file's group where no one
// else but its members may write it (a trusted group needs no copy, only chmod -R go-w on
// `programFolder`).
QString languageFileNotice(const FileFault &fault, const QString &onlyGroup, const QString &programFolder);

} // namespace core
