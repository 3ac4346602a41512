/*
 * Writes and reads person records in the three user-file layouts. shapeOf gives each layout's
 * password width and name position. Every record is the user id, password, card, name, a zero
 * byte, group, mode, two zero bytes and a flag byte, so its length is nameOffset + nameBytes + 6.
 * DecodeUserFile accepts only a header plus whole records and decodes at most the announced count.
 */
#include "terminals/usb/UserFiles.h"

#include "terminals/protocol/TerminalText.h"
#include "terminals/usb/BackupFields.h"

namespace terminals::usb {

namespace {

constexpr char kQueltMagic[] = "\xA5\x01\x25";
constexpr int kQueltMagicBytes = 3;
constexpr quint8 kQueltGroup = 1;         // the K-family files always carry group 1
constexpr quint8 kOtherModeYg = 252;
constexpr quint8 kOtherModeYg2 = 6;

// Where the fields of a record lie.
struct RecordShape {
    int passwordBytes;
    int nameOffset;
    int nameBytes;
    TerminalTextForm nameForm;
};

RecordShape shapeOf(UserFileLayout layout)
{
    switch (layout) {
    // In each shape nameOffset exceeds passwordBytes by 9: the id and card bytes that come before
    // the name.
    case UserFileLayout::Yg5: return {4, 13, 20, TerminalTextForm::Utf16BE};
    case UserFileLayout::QueltYg: return {3, 12, 64, TerminalTextForm::Utf8};
    case UserFileLayout::Yg2: return {3, 12, 10, TerminalTextForm::CodePage};
    }
    return {3, 12, 10, TerminalTextForm::CodePage};
}

} // namespace

int UserFileHeaderBytes(UserFileLayout layout)
{
    return layout == UserFileLayout::QueltYg ? kQueltMagicBytes + kCountHeaderBytes : kCountHeaderBytes;
}

int UserRecordBytes(UserFileLayout layout)
{
    switch (layout) {
    case UserFileLayout::Yg5: return 39;
    case UserFileLayout::QueltYg: return 82;
    case UserFileLayout::Yg2: return 28;
    }
    return 0;
}

QByteArray UserFileHeader(UserFileLayout layout, quint32 count)
{
    QByteArray out;
    if (layout == UserFileLayout::QueltYg)
        out.append(kQueltMagic, kQueltMagicBytes);
    out.append(CountHeader(count));
    return out;
}

BackupUserError AppendBackupUser(UserFileLayout layout, const BackupUser &u, QByteArray &out)
{
    // All three checks run before anything is written, so a refused person leaves out unchanged.
    if (u.userId > kMaxUserId)
        return BackupUserError::BadUserId;
    const RecordShape shape = shapeOf(layout);
    const std::optional<QByteArray> password = EncodePasswordField(u.password, shape.passwordBytes);
    if (!password)
        return BackupUserError::BadPassword;
    const std::optional<quint32> card = EncodeCardValue(u.card);
    if (!card)
        return BackupUserError::BadCard;

    QByteArray r;
    r.reserve(UserRecordBytes(layout));
    AppendBigEndian(r, u.userId, kUserIdBytes);
    r.append(*password);
    AppendBigEndian(r, *card, kCardBytes);
    r.append(EncodeTerminalText(u.name, shape.nameForm, shape.nameBytes, QString()));
    // This zero byte after the name is what groupAt skips in DecodeBackupUser.
    r.append(char(0));
    switch (layout) {
    case UserFileLayout::Yg5:
        // Yg5 keeps group and userFlag as raw bytes; the other layouts translate userFlag through
        // ModeCodeFromUserFlag with their own constant.
        r.append(char(quint8(u.group)));
        r.append(char(quint8(u.userFlag)));
        break;
    case UserFileLayout::QueltYg:
        // QueltYg writes group 1 whatever u.group holds, so a person read back from such a file
        // has group 1.
        r.append(char(kQueltGroup));
        r.append(char(ModeCodeFromUserFlag(u.userFlag, kOtherModeYg)));
        break;
    case UserFileLayout::Yg2:
        r.append(char(quint8(u.group)));
        r.append(char(ModeCodeFromUserFlag(u.userFlag, kOtherModeYg2)));
        break;
    }
    r.append(2, char(0));
    // The last byte, read back through AdministratorFromFlag, is built from both the administrator
    // bit and the card value.
    r.append(char(FlagByte(u.administrator, *card)));
    out.append(r);
    return BackupUserError::None;
}

BackupUser DecodeBackupUser(UserFileLayout layout, QByteArrayView r)
{
    const RecordShape shape = shapeOf(layout);
    const int cardAt = kUserIdBytes + shape.passwordBytes;
    // For Yg2, groupAt is 12 + 10 + 1 = 23, the mode sits at 24 and the flag at 27, the record's
    // last byte.
    const int groupAt = shape.nameOffset + shape.nameBytes + 1;
    BackupUser u;
    u.userId = ReadBigEndian(r, 0, kUserIdBytes);
    u.password = DecodePasswordField(r.sliced(kUserIdBytes, shape.passwordBytes));
    u.card = DecodeCardValue(quint32(ReadBigEndian(r, cardAt, kCardBytes)));
    u.name = DecodeTerminalText(r.sliced(shape.nameOffset, shape.nameBytes), shape.nameForm, QString());
    u.group = quint8(r[groupAt]);
    const quint8 mode = quint8(r[groupAt + 1]);
    u.userFlag = layout == UserFileLayout::Yg5 ? mode : UserFlagFromModeCode(mode);
    u.administrator = AdministratorFromFlag(quint8(r[UserRecordBytes(layout) - 1]));
    return u;
}

UserFileContent DecodeUserFile(UserFileLayout layout, QByteArrayView bytes)
{
    UserFileContent content;
    const int header = UserFileHeaderBytes(layout);
    const int recordBytes = UserRecordBytes(layout);
    // A partial trailing record makes the whole file invalid, unlike the template files, which
    // drop it.
    if (bytes.size() < header || (bytes.size() - header) % recordBytes != 0)
        return content;
    content.valid = true;
    // The count is the last bytes of the header; the QueltYg marker ahead of it is skipped by
    // position.
    content.announced = ReadCountHeader(bytes.sliced(header - kCountHeaderBytes));
    const qsizetype present = (bytes.size() - header) / recordBytes;
    const qsizetype n = qMin<qsizetype>(present, content.announced);
    for (qsizetype i = 0; i < n; ++i)
        content.users.push_back(DecodeBackupUser(layout, bytes.sliced(header + i * recordBytes, recordBytes)));
    return content;
}

} // namespace terminals::usb
