/*
 * Reads section and key as Latin-1 and the default as UTF-8, then looks the text up in the current
 * language.
 */
#include "core/language/LangTextTable.h"

#include "core/language/LanguageTexts.h"

namespace core {

QString langTextOf(const char *section, const char *key, const char *defaultText)
{
    return GetLangText(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

} // namespace core
