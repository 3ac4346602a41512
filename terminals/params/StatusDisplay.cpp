/*
 * Translates only the two default status names through the language texts, passing the stored name
 * as the fallback; every other name is shown unchanged.
 */
#include "terminals/params/StatusDisplay.h"

#include "core/language/LanguageTexts.h"

namespace terminals {

QString StatusDisplayText(const QString &storedText)
{
    if (storedText == QLatin1String("In"))
        return core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatusIn"), storedText);
    if (storedText == QLatin1String("Out"))
        return core::GetLangText(QStringLiteral("Resource"), QStringLiteral("StatusOut"), storedText);
    return storedText;
}

} // namespace terminals
