/*
 * Holds the current language's font in the FontSet global and reads it, and the report font name,
 * from the [LanguageOptions] section of the current language file.
 */
#include "core/language/FontSet.h"

#include "core/language/LanguageTexts.h"
#include "platform/IniFile.h"

namespace core {

TFontSet FontSet;

namespace {

int toNumber(const QString &text, int defaultValue)
{
    // Text that parseIniInteger does not accept gives the default.
    return platform::parseIniInteger(text).value_or(defaultValue);
}

} // namespace

TFontSet ReadFontSet()
{
    const TFontSet defaults;
    TFontSet set;
    // Each numeric field falls back to its own TFontSet default, so one bad value leaves the
    // others as read.
    set.CodePage = toNumber(GetLangText("LanguageOptions", "CodePage", "0"), defaults.CodePage);
    set.Name = GetLangText("LanguageOptions", "FontName", "宋体");
    set.Size = toNumber(GetLangText("LanguageOptions", "FontSize", "9"), defaults.Size);
    // A zero or negative size, such as "0" or "-9", falls back to the default 9.
    if (set.Size <= 0)
        set.Size = defaults.Size;
    set.Charset = toNumber(GetLangText("LanguageOptions", "FontCharSet", "1"), defaults.Charset);
    return set;
}

QString ReadReportFontName()
{
    return GetLangText("LanguageOptions", "ReportFont", "MS Sans Serif");
}

} // namespace core
