#pragma once

#include "platform/TextCodec.h"

#include <QByteArray>
#include <QString>

namespace platform {

// How a text file on disk was encoded, so that a rewrite keeps it.
enum class TextFileEncoding { Utf8, Utf8Bom, Utf16LEBom, Utf16BEBom, SystemCodePage };

struct DecodedText {
    QString text;
    TextFileEncoding encoding = TextFileEncoding::Utf8;
};

// A BOM (UTF-8 or UTF-16) decides; else valid UTF-8; else the system code page.
DecodedText decodeTextFile(const QByteArray &bytes);
QByteArray encodeTextFile(const QString &text, TextFileEncoding encoding);

} // namespace platform
