/*
 * Keeps language texts under a lower-cased "section/key" key, so take and text match whatever the
 * letter case: ("System", "Title") and ("system", "TITLE") both use "system/title".
 */
#include "terminals/worker/TextSnapshot.h"

#include "core/language/LanguageTexts.h"

namespace terminals {

namespace {
QString keyOf(const QString &section, const QString &key)
{
    return section.toLower() + QLatin1Char('/') + key.toLower();
}
} // namespace

void TextSnapshot::take(const QString &section, const QString &key, const QString &defaultText)
{
    m_texts.insert(keyOf(section, key), core::GetLangText(section, key, defaultText));
}

QString TextSnapshot::text(const QString &section, const QString &key, const QString &defaultText) const
{
    return m_texts.value(keyOf(section, key), defaultText);
}

} // namespace terminals
