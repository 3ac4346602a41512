#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace terminals::usb {

// The number fields every USB-disk backup file shares. All numbers are big-endian.

constexpr int kCountHeaderBytes = 3;
constexpr int kUserIdBytes = 5;
constexpr int kCardBytes = 4;
constexpr quint32 kMaxCount = 0xFFFFFF;
constexpr quint64 kMaxUserId = 0xFFFFFFFFFFull;

quint64 ReadBigEndian(QByteArrayView bytes, int offset, int size);
void AppendBigEndian(QByteArray &out, quint64 value, int size);

QByteArray CountHeader(quint32 count);
quint32 ReadCountHeader(QByteArrayView header); // the first 3 bytes

// A password field of 3 or 4 bytes: the digit count in the high nibble of the first byte, the
// value in the remaining bits; all FF = no password. Only digits that fit the field are encoded
// (at most 6 digits in 3 bytes, 8 in 4): anything else would corrupt the digit count.
std::optional<QByteArray> EncodePasswordField(const QString &password, int fieldBytes);
// The value left-padded with zeros to the digit count (at most five are added) or cut to its last
// digit-count digits, as the terminals read it.
QString DecodePasswordField(QByteArrayView field);

// The card as an unsigned 32-bit number; FF FF FF FF when there is none (empty or zero). Nothing
// for text that is not a number of 32 bits.
std::optional<quint32> EncodeCardValue(const QString &card);
QString DecodeCardValue(quint32 value); // empty for FF FF FF FF

// The flag byte: 0x40 for a person, 0xC0 for an administrator; 0x10 is added when the card's first
// byte is not zero. The user transfer over the wire (UserRecord) sets 0x10 the other way round,
// when the card is absent (its first byte FF); the disk files keep their own rule, which the
// terminals that read them expect.
quint8 FlagByte(bool administrator, quint32 cardValue);
bool AdministratorFromFlag(quint8 flag); // 0x10 is not read

// The verification-mode code of the YG and YG2 files.
quint8 ModeCodeFromUserFlag(int userFlag, quint8 otherCode);
int UserFlagFromModeCode(quint8 code);

} // namespace terminals::usb
