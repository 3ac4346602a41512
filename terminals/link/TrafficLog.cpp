#include "terminals/link/TrafficLog.h"

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Frame.h"
#include "terminals/protocol/WirelessCodec.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <QFile>
#include <QtEndian>

namespace terminals {

namespace {

void markRange(std::vector<bool> &mask, int dataStart, int length, int from, int to)
{
    for (int i = from; i <= to && i < length; ++i)
        mask[size_t(dataStart + i)] = true;
}

QString hexBytes(const QByteArray &frame, const std::vector<bool> &secret)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(frame.size() * 3);
    for (qsizetype i = 0; i < frame.size(); ++i) {
        text += QLatin1Char(' ');
        if (secret[size_t(i)]) {
            text += QLatin1String("**");
        } else {
            const quint8 b = quint8(frame[i]);
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 0x0F]);
        }
    }
    return text;
}

} // namespace

std::vector<bool> SecretBytes(const QByteArray &frame, bool fromProgram)
{
    std::vector<bool> mask(size_t(frame.size()), false);
    const int header = fromProgram ? kRequestHeaderSize : kReplyHeaderSize;
    if (frame.size() < header + kChecksumSize || quint8(frame[0]) != kStartByte)
        return mask;
    const quint8 command = quint8(frame[5]);
    const int declared = qFromBigEndian<quint16>(frame.constData() + header - 2);
    const int length = qMin<int>(declared, int(frame.size()) - header - kChecksumSize);
    const QByteArrayView data = QByteArrayView(frame).sliced(header, length);

    auto userPins = [&] {
        const int count = length > 0 ? quint8(data[0]) : 0;
        if (count == 0 || (length - 1) % count != 0)
            return;
        const int size = (length - 1) / count;
        for (int r = 0; r < count && size >= 8; ++r)
            markRange(mask, header, length, 1 + r * size + 5, 1 + r * size + 7);
    };
    auto mobilePassword = [&] {
        // The reader's layout rule, so that every reply it reads a password from is covered.
        if (MobileLayoutOfReplyLength(length) == 1)
            markRange(mask, header, length, 66, 105);
        else
            markRange(mask, header, length, 60, 77);
    };

    if (fromProgram) {
        switch (command) {
        case cmd::Login: markRange(mask, header, length, 12, 23); break;
        case cmd::WriteUsers:
        case cmd::WriteLongUsers: userPins(); break;
        case cmd::WriteParamPage1: markRange(mask, header, length, 0, 2); break;
        case cmd::WriteWifi: markRange(mask, header, length, 65, 128); break;
        case cmd::WriteMobileNetwork: mobilePassword(); break;
        default: break;
        }
    } else {
        switch (quint8(command - cmd::kReplyFlag)) {
        case cmd::ReadUsers:
        case cmd::ReadLongUsers: userPins(); break;
        case cmd::ReadParamPage1: markRange(mask, header, length, 8, 10); break;
        case cmd::ReadWifi: markRange(mask, header, length, 64, 127); break;
        case cmd::ReadMobileNetwork: mobilePassword(); break;
        default: break;
        }
    }
    if (std::find(mask.begin(), mask.end(), true) != mask.end()) {
        mask[size_t(frame.size() - 1)] = true;
        mask[size_t(frame.size() - 2)] = true;
    }
    return mask;
}

QString TrafficRequestLine(const QByteArray &frame, const QDateTime &now)
{
    return now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + hexBytes(frame, SecretBytes(frame, true));
}

QString TrafficReplyLine(const QByteArray &frame)
{
    return hexBytes(frame, SecretBytes(frame, false));
}

QString TrafficBadReplyLine(const QByteArray &frame)
{
    return QStringLiteral("E:") + hexBytes(frame, SecretBytes(frame, false));
}

TrafficLog &TrafficLog::instance()
{
    static TrafficLog log;
    return log;
}

QString TrafficLog::filePath(const QDate &day)
{
    return platform::appFile(QStringLiteral("Log")) + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".txt");
}

void TrafficLog::request(const QByteArray &frame)
{
    if (writing())
        append(TrafficRequestLine(frame, platform::Clock::now()));
}

void TrafficLog::reply(const QByteArray &frame)
{
    if (writing())
        append(TrafficReplyLine(frame));
}

void TrafficLog::badReply(const QByteArray &frame)
{
    if (writing())
        append(TrafficBadReplyLine(frame));
}

void TrafficLog::append(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    const QString path = filePath(platform::Clock::now().date());
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    const bool isNew = !file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        // A log that cannot be written must not stop the exchange; say so once.
        if (!m_warned)
            qWarning("traffic log %s cannot be written: %s", qUtf8Printable(path), qUtf8Printable(file.errorString()));
        m_warned = true;
        return;
    }
    if (isNew)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line.toLatin1() + "\r\n");
}

} // namespace terminals
