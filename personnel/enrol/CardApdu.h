#pragma once

#include <QByteArray>
#include <QString>

namespace personnel::cardapdu {

// The storage-card commands that PC/SC contactless readers take for Mifare Classic cards, built
// and read without a reader. Blocks are 16 bytes; keys are 6 bytes, kept in the reader's slot 0.
constexpr int kBlockBytes = 16;

QByteArray GetSerial();                                       // FF CA 00 00 00
QByteArray LoadKey(const QByteArray &key);                    // FF 82 00 00 06 <key>
QByteArray AuthenticateKeyA(int block);                       // FF 86 00 00 05 01 00 <block> 60 00
QByteArray ReadBlock(int block);                              // FF B0 00 <block> 10
QByteArray UpdateBlock(int block, const QByteArray &data);    // FF D6 00 <block> 10 <data>
QByteArray Beep();                                            // the buzzer, on readers that have one

// 12 hex digits as the 6 key bytes; empty when the text is no key.
QByteArray KeyFromHex(const QString &hex);
// A block's 32 digits of the card record as its 16 bytes; empty when the text is not 32 long.
// Letters past F (the record's "R153") become the nibble an unchecked hex conversion gives them.
QByteArray BlockFromDigits(const QString &digits);

// The response ends with the status word 90 00.
bool Succeeded(const QByteArray &response);
// The response without its status word.
QByteArray Payload(const QByteArray &response);
// The card's serial from its UID as the reader returns it: the first four bytes, first byte least
// significant, as the card number the terminals show. 0 for a UID shorter than four bytes.
quint32 SerialFromUid(const QByteArray &uid);

// The card type the editor sets ('A': ISO 14443 type A).
constexpr int kTypeA = 65;
// Whether a card with this answer to reset can be of type A: a contactless storage card's answer
// names its standard (PC/SC's registered id A0 00 00 03 06, then the standard byte: 01 to 03 are
// the parts of ISO 14443 A); any other answer names none and is allowed.
bool AtrAllowsTypeA(const QByteArray &atr);

// The command as hex for a log line; the key of a load-key command is never shown.
QString ForLog(const QByteArray &apdu);

} // namespace personnel::cardapdu
