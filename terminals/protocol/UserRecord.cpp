/*
 * Packs and unpacks one terminal user record, 30 + E bytes in all. The record holds a 5-byte
 * big-endian id, a 3-byte password, a 4-byte card, a name of 10 + E bytes, then dept, group, mode
 * byte, two template-flag bytes, an unused byte, the admin group and a role byte. UserLayoutFor
 * derives E, the name form and the commands from model, firmware and flag. EncodeUserRecord and
 * DecodeUserRecord both call it first so their offsets agree. DecodeUserRecordList splits a read
 * reply into such records.
 */
#include "terminals/protocol/UserRecord.h"

#include "terminals/models/ModelFeatures.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Record.h"

#include <QtEndian>

namespace terminals {

namespace {

constexpr int kMaxPasswordDigits = 6;      // 999999 still fits the 20-bit value
constexpr quint8 kRoleBase = 0x40;
constexpr quint8 kRoleCardByteSet = 0x10;  // the card field's first byte is not zero (so also: no card)
constexpr quint8 kRoleAdministrator = 0x80;
constexpr quint8 kRoleReadAdministrator = 0xC0;
constexpr quint8 kIrisUfp1Mask = 8;

quint64 readBigEndian(QByteArrayView bytes, int offset, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

void appendBigEndian(QByteArray &out, quint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// Models with these prefixes derive the mode byte from whether the user has a card and templates
// (see UserFlagToWire); this test comes before modeByTable.
bool modeFromPresence(const QString &model)
{
    return model.startsWith(QLatin1String("Z2")) || model.startsWith(QLatin1String("H8"));
}

bool modeByTable(const QString &model)
{
    return ModelHasFeature(model, feature::TenFingers) || model.startsWith(QLatin1String("FACE"))
        || model.startsWith(QLatin1String("G6MAXI"));
}

bool isDigits(const QString &text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

std::optional<quint32> encodeCard(const QString &card)
{
    // Empty means no card and is sent as FF FF FF FF; decoding turns both that and 0 back into an
    // empty card.
    if (card.isEmpty())
        return 0xFFFFFFFFu;
    bool ok = false;
    const qulonglong value = card.toULongLong(&ok);
    // Only plain digits whose value fits 32 bits are accepted.
    if (!ok || !isDigits(card) || value > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(value);
}

} // namespace

UserLayoutInfo UserLayoutFor(const QString &model, const QString &firmware, bool extraUserBytes)
{
    UserLayoutInfo info;
    info.nameForm = UserNameForm(model, firmware, extraUserBytes);
    info.readCommand = cmd::ReadLongUsers;
    info.writeCommand = cmd::WriteLongUsers;
    // With no branch matching, the defaults stay: code-page layout, E = 0, 12 records per request
    // and the long-record commands. Record sizes come to 50, 84, 40 and 30 bytes.
    if (ModelHasFeature(model, feature::Utf16LongUserRecords, firmware)) {
        info.layout = UserLayout::LongUtf16;
        info.extraBytes = 20;
        info.perRequest = 8;
    } else if (ModelHasFeature(model, feature::Utf8UserRecords)) {
        info.layout = UserLayout::Utf8;
        info.extraBytes = 54;
        info.perRequest = 6;
        info.readCommand = cmd::ReadUsers;
        info.writeCommand = cmd::WriteUsers;
    } else if (extraUserBytes) {
        info.layout = UserLayout::ShortUtf16;
        info.extraBytes = 10;
        info.perRequest = 8;
    }
    return info;
}

std::optional<QByteArray> EncodeUserPassword(const QString &password)
{
    if (password.isEmpty())
        return QByteArray(3, char(0xFF));
    if (password.size() > kMaxPasswordDigits || !isDigits(password))
        return std::nullopt;
    const quint32 value = password.toUInt();
    QByteArray out;
    // The high nibble of the first byte holds the digit count and the low 20 bits the value, so
    // "0123" gives 40 00 7B and 999999 gives 6F 42 3F.
    out.append(char((password.size() << 4) | (value >> 16)));
    out.append(char((value >> 8) & 0xFF));
    out.append(char(value & 0xFF));
    return out;
}

QString DecodeUserPassword(QByteArrayView b)
{
    if (quint8(b[0]) == 0xFF && quint8(b[1]) == 0xFF && quint8(b[2]) == 0xFF)
        return {};
    const int digits = quint8(b[0]) >> 4;
    const quint32 value = (quint32(quint8(b[0]) & 0x0F) << 16) | (quint32(quint8(b[1])) << 8) | quint8(b[2]);
    QString text = QString::number(value);
    // The digit count restores leading zeros: 40 00 7B decodes to "123", which is padded to
    // "00000123" and cut to the last four, "0123".
    if (text.size() < digits)
        text.prepend(QStringLiteral("00000"));
    return text.right(digits);
}

int UserFlagFromWire(const QString &model, quint8 wire)
{
    if (modeFromPresence(model))
        return wire == 3 ? 1 : 0;
    if (modeByTable(model)) {
        // Unknown wire bytes read as 0.
        switch (wire) {
        case 2: return 4;
        case 3: return 2;
        case 8: return 3;
        case 16: return 1;
        case 24: return 5;
        default: return 0;
        }
    }
    return wire;
}

quint8 UserFlagToWire(const QString &model, const TerminalUser &user)
{
    quint8 wire = 0;
    if (modeFromPresence(model)) {
        wire = user.card.isEmpty() ? 2 : (user.hasTemplates ? 3 : 1);
    } else if (modeByTable(model)) {
        switch (user.userFlag) {
        case 1: wire = 16; break;
        case 2: wire = 3; break;
        case 3: wire = 8; break;
        case 4: wire = 2; break;
        case 5: wire = 24; break;
        // Database values outside 1 to 5 are sent as 6, which UserFlagFromWire reads back as 0.
        default: wire = 6; break;
        }
    } else {
        wire = (user.userFlag < 0 || user.userFlag > 4) ? 0 : quint8(user.userFlag);
    }
    // This model always gets 240, whatever the branches above chose.
    if (model == QLatin1String("IRIS8049"))
        wire = 240;
    return wire;
}

UserRecordError EncodeUserRecord(const UserCodecContext &ctx, const TerminalUser &user, QByteArray &record)
{
    const UserLayoutInfo layout = UserLayoutFor(ctx.model, ctx.firmware, ctx.extraUserBytes);
    // All checks run before record is cleared, so on an error the caller's buffer keeps its old
    // contents.
    if (user.userId > kMaxRecordUserId)
        return UserRecordError::BadUserId;
    const std::optional<QByteArray> password = EncodeUserPassword(user.password);
    if (!password)
        return UserRecordError::BadPassword;
    const std::optional<quint32> card = encodeCard(user.card);
    if (!card)
        return UserRecordError::BadCard;

    record.clear();
    appendBigEndian(record, user.userId, 5);
    record += *password;
    appendBigEndian(record, *card, 4);
    record += EncodeTerminalText(user.name, layout.nameForm, layout.nameBytes(), ctx.model);
    record.append(char(user.dept));
    record.append(char(user.group));
    record.append(char(UserFlagToWire(ctx.model, user)));
    record.append(3, '\0'); // template flags and the unused byte
    record.append(char(user.administrator ? user.adminGroup : 0));
    quint8 role = kRoleBase;
    // Over the wire 0x10 follows the card field's first byte, FF for "no card" included; the USB
    // disk's user files set it only for a card that is present (terminals/usb/BackupFields).
    if ((*card >> 24) != 0)
        role |= kRoleCardByteSet;
    // An administrator's role byte is 0xC0 (0xD0 with the card bit), which DecodeUserRecord's test
    // of at least 0xC0 picks up. A non-administrator's byte is at most 0x50.
    if (user.administrator)
        role |= kRoleAdministrator;
    record.append(char(role));
    return UserRecordError::None;
}

TerminalUser DecodeUserRecord(const UserCodecContext &ctx, QByteArrayView record)
{
    const UserLayoutInfo layout = UserLayoutFor(ctx.model, ctx.firmware, ctx.extraUserBytes);
    const int e = layout.extraBytes;
    TerminalUser user;
    user.userId = readBigEndian(record, 0, 5);
    user.password = DecodeUserPassword(record.sliced(5, 3));
    const quint32 card = quint32(readBigEndian(record, 8, 4));
    if (card != 0xFFFFFFFFu && card != 0)
        user.card = QString::number(card);
    user.name = DecodeTerminalText(record.sliced(12, layout.nameBytes()), layout.nameForm, ctx.model);
    // Offsets after the name shift by E; in the code-page layout (E = 0), dept is byte 22 and the
    // role byte is 29.
    user.dept = quint8(record[22 + e]);
    user.group = quint8(record[23 + e]);
    user.userFlag = UserFlagFromWire(ctx.model, quint8(record[24 + e]));
    quint8 ufp1 = quint8(record[25 + e]);
    // On iris models only bit 3 of the first template-flag byte is kept.
    if (ModelHasFeature(ctx.model, feature::Iris))
        ufp1 &= kIrisUfp1Mask;
    user.templateFlags = quint16((ufp1 << 8) | quint8(record[26 + e]));
    user.administrator = quint8(record[29 + e]) >= kRoleReadAdministrator;
    if (user.administrator) {
        // Only the short UTF-16 layout reads the admin group from the record. Elsewhere, and for 0
        // or anything above 16, it becomes 1.
        const int group = layout.layout == UserLayout::ShortUtf16 ? quint8(record[28 + e]) : 0;
        user.adminGroup = (group == 0 || group > 16) ? 1 : group;
    }
    return user;
}

std::optional<std::vector<TerminalUser>> DecodeUserRecordList(const UserCodecContext &ctx, QByteArrayView data)
{
    if (data.isEmpty())
        return std::nullopt;
    const int size = UserLayoutFor(ctx.model, ctx.firmware, ctx.extraUserBytes).recordSize();
    const int count = quint8(data[0]);
    // The length is checked before slicing so each record passed on holds recordSize() bytes;
    // surplus bytes after the last record are ignored.
    if (data.size() < 1 + qsizetype(count) * size)
        return std::nullopt;
    std::vector<TerminalUser> users;
    users.reserve(count);
    for (int i = 0; i < count; ++i)
        users.push_back(DecodeUserRecord(ctx, data.sliced(1 + i * size, size)));
    return users;
}

} // namespace terminals
