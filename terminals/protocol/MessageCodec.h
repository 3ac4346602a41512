#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <vector>

namespace terminals {

// Short messages on the terminal. The list (0x58) comes in pages of 50 entries of 11 bytes: user id
// (5; FF x5 = empty entry, 0 = for everybody), start date and end date (year - 2000, month, day).
inline constexpr int kMessagesPerPage = 50;
inline constexpr int kMessageEntrySize = 11;

// Four pages on the larger models, one (asked without a page byte) on the others.
int MessagePageCount(const QString &model);

struct MessageEntry {
    int id = 0;          // entry index + 50 x page
    quint64 userId = 0;  // 0: for everybody
    QString startDate;   // "20yy-mm-dd"
    QString endDate;
};
// The used entries of a page's reply.
std::vector<MessageEntry> DecodeMessagePage(QByteArrayView reply, int page);

// A message text: 48 bytes, or 96 (UTF-16) with extra user bytes, in the model's text form.
int MessageTextBytes(bool extraUserBytes);
// The text of a 0x56 reply (data bytes 11 onward).
QString DecodeMessageText(QByteArrayView reply, const QString &model, bool extraUserBytes);

struct OutgoingMessage {
    quint64 userId = 0; // 0: for everybody
    QDate start;
    QDate end;
    QString text;
};
// The 0x57 request: 59 or 107 bytes.
QByteArray MessageWriteRequest(const OutgoingMessage &m, const QString &model, bool extraUserBytes);

// The message-number byte of 0x56 and 0x59; 255 deletes every message.
inline constexpr int kAllMessages = 255;

} // namespace terminals
