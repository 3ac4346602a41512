#pragma once

#include "terminals/protocol/TerminalText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace terminals {

// The four user-record layouts terminals use, chosen by model (feature 29, else feature 7), then by
// the extra-user-bytes flag, else the plain code-page layout.
enum class UserLayout { LongUtf16, Utf8, ShortUtf16, CodePage };

struct UserLayoutInfo {
    UserLayout layout = UserLayout::CodePage;
    int extraBytes = 0;   // E: the record is 30 + E bytes, the name 10 + E bytes
    int perRequest = 12;  // records per read or write request
    quint8 readCommand = 0;
    quint8 writeCommand = 0;
    TerminalTextForm nameForm = TerminalTextForm::CodePage;

    int recordSize() const { return 30 + extraBytes; }
    int nameBytes() const { return 10 + extraBytes; }
};

UserLayoutInfo UserLayoutFor(const QString &model, const QString &firmware, bool extraUserBytes);

// One person as the terminal's user record carries them, in the program's terms.
struct TerminalUser {
    quint64 userId = 0;   // 40 bits
    QString password;     // digits; empty = none
    QString card;         // decimal; empty = none
    QString name;
    quint8 dept = 0;
    quint8 group = 0;
    int userFlag = 0;     // verification mode as stored in the database (mapped to and from the wire)
    quint16 templateFlags = 0; // read only: bit i-1 = template i is on the terminal
    int adminGroup = 0;   // administrators only
    bool administrator = false;
    bool hasTemplates = false; // written only: decides the mode byte of models that derive it

    bool operator==(const TerminalUser &) const = default;
};

// Why a person cannot be written to a terminal.
enum class UserRecordError { None, BadUserId, BadPassword, BadCard };

// What the codec needs to know about the terminal.
struct UserCodecContext {
    QString model;
    QString firmware;
    bool extraUserBytes = false;
};

// A password of 1 to 6 digits: the digit count and the value (which keeps leading zeros). Larger
// values do not fit the 20-bit field, so nothing else is encoded.
std::optional<QByteArray> EncodeUserPassword(const QString &password);
QString DecodeUserPassword(QByteArrayView threeBytes);

// Verification-mode byte to and from the database value, by model.
int UserFlagFromWire(const QString &model, quint8 wire);
quint8 UserFlagToWire(const QString &model, const TerminalUser &user);

// One record of the terminal's layout, or the reason the person cannot be sent.
UserRecordError EncodeUserRecord(const UserCodecContext &ctx, const TerminalUser &user, QByteArray &record);
// The record at the start of bytes (at least recordSize() of them).
TerminalUser DecodeUserRecord(const UserCodecContext &ctx, QByteArrayView record);

// The records of a read reply's data (count byte + records). Nothing when the data is shorter than
// the count announces.
std::optional<std::vector<TerminalUser>> DecodeUserRecordList(const UserCodecContext &ctx, QByteArrayView data);

} // namespace terminals
