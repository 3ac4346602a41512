/*
 * Detects a text file's encoding so it can be written back the same way. A BOM is stripped on
 * decode and put back on encode.
 */
#include "platform/TextFileEncoding.h"

namespace platform {

DecodedText decodeTextFile(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {decodeText(bytes.mid(3), Encoding::Utf8), TextFileEncoding::Utf8Bom};
    if (bytes.startsWith("\xFF\xFE"))
        return {decodeText(bytes.mid(2), Encoding::Utf16LE), TextFileEncoding::Utf16LEBom};
    if (bytes.startsWith("\xFE\xFF"))
        return {decodeText(bytes.mid(2), Encoding::Utf16BE), TextFileEncoding::Utf16BEBom};
    // Empty input fails every BOM test, is valid UTF-8 and is reported as Utf8.
    if (isValidText(bytes, Encoding::Utf8))
        return {decodeText(bytes, Encoding::Utf8), TextFileEncoding::Utf8};
    // Only text that is not valid UTF-8 is read in the system code page, so plain ASCII is always
    // reported as Utf8.
    return {decodeText(bytes, systemEncoding()), TextFileEncoding::SystemCodePage};
}

QByteArray encodeTextFile(const QString &text, TextFileEncoding encoding)
{
    switch (encoding) {
    case TextFileEncoding::Utf8: return encodeText(text, Encoding::Utf8);
    case TextFileEncoding::Utf8Bom: return QByteArray("\xEF\xBB\xBF") + encodeText(text, Encoding::Utf8);
    case TextFileEncoding::Utf16LEBom: return QByteArray("\xFF\xFE") + encodeText(text, Encoding::Utf16LE);
    case TextFileEncoding::Utf16BEBom: return QByteArray("\xFE\xFF") + encodeText(text, Encoding::Utf16BE);
    case TextFileEncoding::SystemCodePage: return encodeText(text, systemEncoding());
    }
    return encodeText(text, Encoding::Utf8);
}

} // namespace platform
