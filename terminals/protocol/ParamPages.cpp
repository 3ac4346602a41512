/*
 * Converts between the terminal's parameter pages and the dialog's TerminalParamFields. Each page
 * has a read path (reply bytes, rearranged into a record for pages 2 and 3, then ToFields) and a
 * write path (FromFields into the record, then WriteData to the request bytes). The record keeps
 * one layout shared by both directions. Byte 0xFF marks a value that is not set and fills bytes a
 * write leaves alone. Model checks decide where the door-contact delay sits, how the ring is coded
 * and whether the Wiegand option applies; the extended page holds the company texts.
 */
#include "terminals/protocol/ParamPages.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/TerminalText.h"

namespace terminals {

namespace {

constexpr char kNotSet = char(0xFF);

// 0xFF reads as empty text, any other value as its decimal number, such as 30 as "30".
QString byteText(QByteArrayView bytes, int at)
{
    const quint8 v = quint8(bytes[at]);
    return v == 0xFF ? QString() : QString::number(v);
}

// A numeric field: empty (or not a number) is "not set", a value above the limit is sent as the limit.
char limitedByte(const QString &text, int limit)
{
    // The whole trimmed text must parse, so "12a" and "-3" both give 0xFF.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (text.trimmed().isEmpty() || !ok || v < 0)
        return kNotSet;
    return char(std::min(v, limit));
}

bool isG4(const QString &model) { return model.startsWith(QLatin1String("G4")); }

} // namespace

QByteArray EncodeTerminalPassword(const QString &digits)
{
    // Takes at most six characters after trimming; text that toUInt cannot parse gives three zero
    // bytes.
    const QString text = digits.trimmed().left(6);
    bool ok = false;
    const quint32 value = text.toUInt(&ok);
    QByteArray out(3, '\0');
    if (text.isEmpty() || !ok)
        return out;
    // The digit count keeps leading zeros: "1234" has count 4 and value 0x0004D2, giving 0x40 0x04
    // 0xD2. Six digits (at most 999999) fit the 20 bits.
    out[0] = char((text.size() << 4) | ((value >> 16) & 0x0F));
    out[1] = char((value >> 8) & 0xFF);
    out[2] = char(value & 0xFF);
    return out;
}

QString DecodeTerminalPassword(QByteArrayView b)
{
    const int digits = quint8(b[0]) >> 4;
    const quint32 value = (quint32(quint8(b[0]) & 0x0F) << 16) | (quint32(quint8(b[1])) << 8) | quint8(b[2]);
    // Five zeros go in front of the value and the last `digits` characters are kept, so 0x40 0x00
    // 0x0C decodes as "0012". A count of 0 gives empty text, which matches the zero bytes of an
    // empty password.
    const QString text = (QStringLiteral("00000") + QString::number(value)).right(digits);
    // Pads further when the digit count exceeds the prefixed text's length.
    return text.rightJustified(digits, u'0');
}

void Page1ToFields(QByteArrayView page1, TerminalParamFields &f)
{
    f.E_pass = DecodeTerminalPassword(page1.sliced(8, 3));
    f.E_Sleep = byteText(page1, 11);
    f.E_vol = byteText(page1, 12);
    // High nibble is the date format and low nibble the time format.
    f.E_DTFormat = quint8(page1[14]) >> 4;
    f.E_TTFormat = quint8(page1[14]) & 0x0F;
}

QByteArray Page1FromFields(const TerminalParamFields &f)
{
    // Bytes 0-7 stay zero because Page1WriteData sends only bytes 8-15.
    QByteArray page(16, '\0');
    page.replace(8, 3, EncodeTerminalPassword(f.E_pass));
    page[11] = limitedByte(f.E_Sleep, 250);
    page[12] = limitedByte(f.E_vol, 5);
    // Bytes 13 and 15 are not edited and go out as not set.
    page[13] = kNotSet;
    // Any format outside 0-15 sends byte 0 instead of a mixed nibble.
    const bool formats = f.E_DTFormat >= 0 && f.E_DTFormat < 16 && f.E_TTFormat >= 0 && f.E_TTFormat < 16;
    page[14] = formats ? char(f.E_DTFormat * 16 + f.E_TTFormat) : '\0';
    page[15] = kNotSet;
    return page;
}

QByteArray Page1WriteData(QByteArrayView page1)
{
    // 8 page bytes plus FF FF make the 10 write bytes.
    return page1.sliced(8, 8).toByteArray() + QByteArray(2, kNotSet);
}

QByteArray Page2RecordFromReply(QByteArrayView d, const QString &model)
{
    // Reply byte 12 goes to record byte 12 on TenFingers models and to byte 13 otherwise; the
    // other byte stays zero. The reply needs at least 13 bytes.
    QByteArray record = d.first(12).toByteArray() + QByteArray(2, '\0');
    if (ModelHasFeature(model, feature::TenFingers))
        record[12] = d[12];
    else
        record[13] = d[12];
    return record;
}

void Page2ToFields(QByteArrayView r, const QString &model, TerminalParamFields &f)
{
    f.E_ver = quint8(r[0]);
    f.E_wghead = byteText(r, 1);
    f.E_Wiegand = quint8(r[2]);
    // Work-code values above 1 read as 0.
    f.E_Workcode = quint8(r[3]) > 1 ? 0 : quint8(r[3]);
    f.E_RealTime = quint8(r[4]);
    f.E_Update = quint8(r[5]);
    if (ModelHasFeature(model, feature::NoBig5Conversion))
        f.E_Ring = quint8(r[6]) == 3 ? 0 : 1;
    else
        f.E_Ring = quint8(r[6]);
    f.E_Locktime = byteText(r, 7);
    // Three 0xFF bytes mean no alarm; otherwise the bytes form a 24-bit big-endian count, so 00 01
    // F4 reads "500".
    const bool noAlarm = quint8(r[8]) == 0xFF && quint8(r[9]) == 0xFF && quint8(r[10]) == 0xFF;
    f.E_Record = noAlarm ? QString()
                         : QString::number((quint32(quint8(r[8])) << 16) | (quint32(quint8(r[9])) << 8) | quint8(r[10]));
    f.E_Space = byteText(r, 11);
    // TenFingers records carry no door-contact delay, so the field shows "0".
    f.EdtMagnetic = ModelHasFeature(model, feature::TenFingers) ? QStringLiteral("0") : byteText(r, 13);
}

QByteArray Page2RecordFromFields(const TerminalParamFields &f, const QString &model)
{
    QByteArray r(14, '\0');
    r[0] = char(f.E_ver);
    r[1] = limitedByte(f.E_wghead, 255);
    r[2] = char(f.E_Wiegand);
    r[3] = char(f.E_Workcode);
    r[4] = char(f.E_RealTime);
    r[5] = char(f.E_Update);
    if (ModelHasFeature(model, feature::NoBig5Conversion))
        r[6] = f.E_Ring ? '\0' : char(3);
    else
        r[6] = char(f.E_Ring);
    r[7] = limitedByte(f.E_Locktime, 15);
    bool ok = false;
    const int alarm = f.E_Record.trimmed().toInt(&ok);
    // Unparsable or negative text sends three 0xFF bytes; larger values are capped, so "6000" goes
    // out as 5000 = 00 13 88.
    if (!ok || alarm < 0) {
        r[8] = r[9] = r[10] = kNotSet;
    } else {
        const int v = std::min(alarm, 5000);
        r[8] = char((v >> 16) & 0xFF);
        r[9] = char((v >> 8) & 0xFF);
        r[10] = char(v & 0xFF);
    }
    r[11] = limitedByte(f.E_Space, 250);
    // Matches Page2RecordFromReply: TenFingers models get 0xFF in bytes 12 and 13; others get 0 in
    // byte 12 and the delay in byte 13.
    r[12] = ModelHasFeature(model, feature::TenFingers) ? kNotSet : '\0';
    r[13] = ModelHasFeature(model, feature::TenFingers) ? kNotSet : limitedByte(f.EdtMagnetic, 250);
    return r;
}

QByteArray Page2WriteData(QByteArrayView record, const QString &model)
{
    // Record bytes 0-11, then one byte in the reply's byte-12 position (the delay, or 0xFF on
    // TenFingers), then FF FF, 15 bytes in all.
    QByteArray d = record.first(12).toByteArray();
    d.append(ModelHasFeature(model, feature::TenFingers) ? kNotSet : record[13]);
    d.append(QByteArray(2, kNotSet));
    return d;
}

QByteArray Page3RecordFromReply(QByteArrayView d)
{
    // The record takes reply bytes 0, 14, 5, 12, 3 in that order, so the reply needs 15 bytes.
    const char r[] = {d[0], d[14], d[5], d[12], d[3]};
    return QByteArray(r, 5);
}

void Page3ToFields(QByteArrayView r, const QString &model, TerminalParamFields &f)
{
    // A page-3 read enables the card controls.
    f.cbb1Enabled = true;
    f.cbb1 = quint8(r[0]);
    f.cbb2 = quint8(r[1]);
    // The Wiegand option is kept only on G4 models and only as 0 or 1; anything else becomes -1,
    // no selection.
    f.cbb3 = isG4(model) && quint8(r[2]) <= 1 ? quint8(r[2]) : -1;
    f.cbb4 = quint8(r[3]);
    f.cbb5 = quint8(r[4]);
}

QByteArray Page3RecordFromFields(const TerminalParamFields &f, const QString &model)
{
    // Starts as all 0xFF, so a skipped Wiegand option or invalid-card choice goes out as not set.
    QByteArray r(5, kNotSet);
    r[0] = char(f.cbb1);
    r[1] = char(f.cbb2);
    if (isG4(model) && f.cbb3 >= 0)
        r[2] = char(f.cbb3);
    if (f.cbb4 >= 0)
        r[3] = char(f.cbb4);
    r[4] = char(f.cbb5);
    return r;
}

QByteArray Page3WriteData(QByteArrayView r)
{
    // Puts each record byte back at the reply position Page3RecordFromReply took it from; the
    // other ten bytes stay 0xFF.
    QByteArray d(15, kNotSet);
    d[0] = r[0];
    d[14] = r[1];
    d[5] = r[2];
    d[12] = r[3];
    d[3] = r[4];
    return d;
}

ExtendedInfo DecodeExtendedPage(QByteArrayView page, const QString &model)
{
    // Only the exact names "K4" and "K7" read UTF-8; the fax is always code-page text. The page
    // needs at least 165 bytes.
    const bool utf8 = model == QLatin1String("K4") || model == QLatin1String("K7");
    const TerminalTextForm form = utf8 ? TerminalTextForm::Utf8 : TerminalTextForm::Utf16BE;
    ExtendedInfo info;
    info.CompanyName = DecodeTerminalText(page.sliced(0, 50), form, model);
    info.CompanyAddr = DecodeTerminalText(page.sliced(50, 100), form, model);
    info.CompanyFax = DecodeTerminalText(page.sliced(150, 15), TerminalTextForm::CodePage, model);
    return info;
}

QByteArray EncodeExtendedPage(const ExtendedInfo &info, const QString &model)
{
    QByteArray page;
    // The write always uses UTF-16BE, whatever the model: 25 characters in 50 bytes, then 50 in
    // 100, then a 15-byte fax.
    page += EncodeTerminalText(info.CompanyName.left(25), TerminalTextForm::Utf16BE, 50, model);
    page += EncodeTerminalText(info.CompanyAddr.left(50), TerminalTextForm::Utf16BE, 100, model);
    page += EncodeTerminalText(info.CompanyFax.left(15), TerminalTextForm::CodePage, 15, model);
    // Zero-pads the rest up to 320 bytes.
    page.append(QByteArray(kExtendedPageSize - page.size(), '\0'));
    return page;
}

} // namespace terminals
