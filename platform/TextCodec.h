#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The byte encodings the program exchanges with files and terminals.
enum class Encoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Gbk,  // code page 936
    Big5, // code page 950
};

// Conversions through iconv. Bytes that do not decode become U+FFFD; characters the target
// encoding lacks become "?". Neither direction ever fails.
QString decodeText(const QByteArray &bytes, Encoding encoding);
QByteArray encodeText(const QString &text, Encoding encoding);

// True when every byte sequence decodes without error.
bool isValidText(const QByteArray &bytes, Encoding encoding);

// The system code page of the original platform: 936 (GBK) or 950 (Big5). Any other value counts as 936.
int systemCodePage();
void setSystemCodePage(int codePage);
Encoding systemEncoding();

} // namespace platform
