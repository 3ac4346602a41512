#pragma once

#include <QString>

namespace core {

// The current language's font: name, point size, character set and code page.
// The character set and code page are kept for the language files' sake; Qt renders Unicode.
struct TFontSet {
    QString Name = QStringLiteral("宋体");
    int Size = 9;
    int Charset = 1;
    int CodePage = 0;
};

extern TFontSet FontSet;

// [LanguageOptions] of the current language file. A missing or non-numeric value keeps its
// default, so that a damaged file never leaves a language half applied.
TFontSet ReadFontSet();

// [LanguageOptions] "ReportFont": the font name of the statistics reports.
QString ReadReportFontName();

} // namespace core
