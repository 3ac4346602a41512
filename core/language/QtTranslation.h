#pragma once

#include <QString>

namespace core {

// The name of Qt's own translation (its dialogs' and standard buttons' texts) for a language file,
// e.g. "qtbase_zh_CN" for "Chinese"; empty when Qt's built-in English fits. The built-in texts
// (no language file) are Chinese.
QString qtTranslationName(const QString &language);

// Installs Qt's own translation for the language in the application, in place of the one
// installed before; none when Qt has no translation for it on this computer.
void useQtTranslation(const QString &language);

} // namespace core
