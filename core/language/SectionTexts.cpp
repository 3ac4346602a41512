/*
 * Thin lookups in the [Resource] and [Message] sections of the current language file, each passing
 * its built-in Chinese default to GetLangText.
 */
#include "core/language/SectionTexts.h"

#include "core/language/LanguageTexts.h"

namespace core {

QString resourceText(const char *key, const char *chineseDefault)
{
    // The key is converted as Latin-1 and the default as UTF-8, then the QString overload does the
    // lookup.
    return resourceText(QString::fromLatin1(key), QString::fromUtf8(chineseDefault));
}

QString resourceText(const QString &key, const QString &chineseDefault)
{
    return GetLangText(QStringLiteral("Resource"), key, chineseDefault);
}

QString messageText(const char *key, const char *chineseDefault)
{
    return messageText(QString::fromLatin1(key), QString::fromUtf8(chineseDefault));
}

QString messageText(const QString &key, const QString &chineseDefault)
{
    return GetLangText(QStringLiteral("Message"), key, chineseDefault);
}

} // namespace core
