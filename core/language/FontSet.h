#pragma once

#include <QString>

namespace core {

// The current language's font: name, point size, character set and code page.
struct TFontSet {
    QString Name = QStringLiteral("宋体");
    int Size = 9;
    int Charset = 1;
    int CodePage = 0;
};

extern TFontSet FontSet;

} // namespace core
