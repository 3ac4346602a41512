#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace terminals {

// A punch photo's key: the user id (5 bytes) and the punch time (4 bytes, seconds like a record's
// time), both big-endian. Its text is the 18 upper-case hex digits, which also names the file.
inline constexpr int kPhotoKeySize = 9;

QString PhotoKeyText(const QByteArray &key);
// Nothing unless the text is exactly 18 hex digits: only such texts become file names.
std::optional<QByteArray> PhotoKeyFromText(const QString &text);
quint64 PhotoKeyUserId(const QByteArray &key);
QString PhotoKeyTimeText(const QByteArray &key); // "yyyy-MM-dd HH:mm:ss"

} // namespace terminals
