/*
 * Converts terminal text fields between QString and fixed-size, zero-filled byte fields in UTF-16
 * big-endian, UTF-8 or the system code page. UserNameForm and TextForm choose the form from the
 * model's features and the extra-user-bytes flag. DecodeTerminalText and EncodeTerminalText then
 * apply that form, and route code-page text through the GBK/Big5 tables when convertsBig5 holds.
 */
#include "terminals/protocol/TerminalText.h"

#include "codepage/CodeTables.h"
#include "platform/TextCodec.h"
#include "terminals/models/ModelFeatures.h"

namespace terminals {

namespace {

// GBK and Big5 texts pass through the code-pair tables only on a 950 system, and never for models
// that keep their texts in Big5 themselves.
bool convertsBig5(const QString &model)
{
    return platform::systemCodePage() == 950 && !ModelHasFeature(model, feature::NoBig5Conversion);
}

// The longest prefix of a double-byte code-page text that fits, without cutting a two-byte code.
qsizetype codePageCut(const QByteArray &bytes, qsizetype room)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A byte of 0x81 or more starts a two-byte code. If that code would end past room, the
        // loop stops before it: bytes 41 B0 A1 with room 2 give 1.
        const qsizetype width = quint8(bytes[i]) >= 0x81 ? 2 : 1;
        if (i + width > room)
            break;
        i += width;
    }
    // A lead byte in the last position has no trail byte and can push i one past the end, so the
    // result is clamped to the size.
    return std::min(i, bytes.size());
}

// The longest prefix of UTF-8 that fits, ending on a character boundary.
qsizetype utf8Cut(const QByteArray &bytes, qsizetype room)
{
    if (bytes.size() <= room)
        return bytes.size();
    qsizetype cut = room;
    // Steps back over continuation bytes (10xxxxxx) so the cut lands before a lead byte. For 61 C3
    // A9 with room 2, byte 2 is A9, so the cut moves to 1.
    while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    return cut;
}

} // namespace

TerminalTextForm UserNameForm(const QString &model, const QString &firmware, bool extraUserBytes)
{
    // The user-record layouts rank feature 29, then feature 7, then the extra bytes.
    if (ModelHasFeature(model, feature::Utf16LongUserRecords, firmware))
        return TerminalTextForm::Utf16BE;
    if (ModelHasFeature(model, feature::Utf8UserRecords))
        return TerminalTextForm::Utf8;
    return extraUserBytes ? TerminalTextForm::Utf16BE : TerminalTextForm::CodePage;
}

TerminalTextForm TextForm(const QString &model, bool extraUserBytes)
{
    // Unlike UserNameForm, the extra-user-bytes flag here outranks the UTF-8 feature, and firmware
    // plays no part.
    if (extraUserBytes)
        return TerminalTextForm::Utf16BE;
    if (ModelHasFeature(model, feature::Utf8UserRecords))
        return TerminalTextForm::Utf8;
    return TerminalTextForm::CodePage;
}

QString DecodeTerminalText(QByteArrayView field, TerminalTextForm form, const QString &model)
{
    if (form == TerminalTextForm::Utf16BE) {
        qsizetype end = 0;
        // Scans aligned two-byte units and stops at the first 00 00 unit; a lone trailing byte of
        // an odd-sized field is dropped. For 00 41 00 00 the end is 2.
        while (end + 1 < field.size() && (field[end] != '\0' || field[end + 1] != '\0'))
            end += 2;
        return platform::decodeText(field.first(end).toByteArray(), platform::Encoding::Utf16BE);
    }
    qsizetype end = field.indexOf('\0');
    const QByteArray bytes = field.first(end < 0 ? field.size() : end).toByteArray();
    if (form == TerminalTextForm::Utf8)
        return platform::decodeText(bytes, platform::Encoding::Utf8);
    if (convertsBig5(model))
        return platform::decodeText(codepage::GbkToBig5(bytes), platform::Encoding::Big5);
    return platform::decodeText(bytes, platform::systemEncoding());
}

QByteArray EncodeTerminalText(const QString &text, TerminalTextForm form, int fieldBytes, const QString &model)
{
    QByteArray bytes;
    switch (form) {
    case TerminalTextForm::Utf16BE: {
        qsizetype chars = std::min<qsizetype>(text.size(), fieldBytes / 2);
        // Each UTF-16 unit takes two bytes, so at most fieldBytes / 2 units fit. A high surrogate
        // left last would lose its low half, so it is dropped too.
        if (chars > 0 && chars < text.size() && text.at(chars - 1).isHighSurrogate())
            --chars;
        bytes = platform::encodeText(text.left(chars), platform::Encoding::Utf16BE);
        break;
    }
    case TerminalTextForm::Utf8:
        bytes = platform::encodeText(text, platform::Encoding::Utf8);
        bytes.truncate(utf8Cut(bytes, fieldBytes));
        break;
    case TerminalTextForm::CodePage:
        bytes = platform::encodeText(text, platform::systemEncoding());
        bytes.truncate(codePageCut(bytes, fieldBytes));
        if (convertsBig5(model))
            bytes = codepage::Big5ToGbk(bytes);
        break;
    }
    bytes.truncate(fieldBytes);
    bytes.append(QByteArray(fieldBytes - bytes.size(), '\0'));
    return bytes;
}

} // namespace terminals
