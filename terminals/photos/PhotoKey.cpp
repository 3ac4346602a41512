/*
 * Converts nine-byte photo keys to and from their upper-case hex text, and reads the user id and
 * punch time out of a key.
 */
#include "terminals/photos/PhotoKey.h"

#include "terminals/protocol/Record.h"

#include <QRegularExpression>

namespace terminals {

QString PhotoKeyText(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex()).toUpper();
}

std::optional<QByteArray> PhotoKeyFromText(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{18}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

quint64 PhotoKeyUserId(const QByteArray &key)
{
    quint64 v = 0;
    // Stops at the key's end, so a shorter key gives the id of the bytes it has.
    for (int i = 0; i < 5 && i < key.size(); ++i)
        v = (v << 8) | quint8(key[i]);
    return v;
}

QString PhotoKeyTimeText(const QByteArray &key)
{
    // Bytes 5 to 8 hold the time, so a shorter key gives empty text.
    if (key.size() < kPhotoKeySize)
        return {};
    quint32 seconds = 0;
    for (int i = 5; i < 9; ++i)
        seconds = (seconds << 8) | quint8(key[i]);
    return RecordTimeText(seconds);
}

} // namespace terminals
