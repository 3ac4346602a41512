#pragma once

#include <QString>
#include <cstddef>

namespace core {

// One text of a texts struct: the field it fills and where the language file keeps it. The
// default (UTF-8) is written here once; it serves both the loaded and the built-in texts.
template <class Texts>
struct LangTextEntry {
    QString Texts::*field;
    const char *section;
    const char *key;
    const char *defaultText;
};

// One entry's text in the current language, or its default.
QString langTextOf(const char *section, const char *key, const char *defaultText);

// A texts struct filled from its table in the current language (missing keys give the defaults).
template <class Texts, std::size_t N>
Texts loadLangTexts(const LangTextEntry<Texts> (&table)[N])
{
    Texts texts;
    for (const LangTextEntry<Texts> &e : table)
        texts.*e.field = langTextOf(e.section, e.key, e.defaultText);
    return texts;
}

// A texts struct filled with its table's defaults, without reading a language file.
template <class Texts, std::size_t N>
Texts builtInLangTexts(const LangTextEntry<Texts> (&table)[N])
{
    Texts texts;
    for (const LangTextEntry<Texts> &e : table)
        texts.*e.field = QString::fromUtf8(e.defaultText);
    return texts;
}

} // namespace core
