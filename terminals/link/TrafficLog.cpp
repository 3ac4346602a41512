/*
 * Turns terminal frames into hex log lines with secret bytes hidden, and appends those lines to
 * one file a day. SecretBytes builds a per-byte mask from the command code and the length the
 * header announces, hexBytes prints through that mask, and the Traffic*Line functions build the
 * request, reply and bad-reply lines. The TrafficLog singleton's request, reply and badReply check
 * writing() and then call append. Under the mutex, append opens a new file when the date changes
 * and, once the size limit is reached, writes one limit line and stops for that day.
 */
#include "terminals/link/TrafficLog.h"

#include "core/language/LangFormat.h"
#include "core/language/LanguageTexts.h"
#include "core/settings/BaseSet.h"
#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/MadeFiles.h"
#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Frame.h"
#include "terminals/protocol/WirelessCodec.h"

#include <QFileInfo>
#include <algorithm>
#include <QFile>
#include <QtEndian>

namespace terminals {

namespace {

// Marks data bytes from..to, both included, counted from dataStart. It stops at the announced
// length and at the end of the mask, so a frame holding only its head marks only the bytes it has.
void markRange(std::vector<bool> &mask, int dataStart, int length, int from, int to)
{
    for (int i = from; i <= to && i < length && size_t(dataStart) + size_t(i) < mask.size(); ++i)
        mask[size_t(dataStart) + size_t(i)] = true;
}

// Prints shown bytes, each as " XX" in upper-case hex or " **" when hidden. For example, 0x3C
// prints as " 3C". shown must not pass the size of frame or of secret.
QString hexBytes(const QByteArray &frame, const std::vector<bool> &secret, qsizetype shown)
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(shown * 3);
    for (qsizetype i = 0; i < shown; ++i) {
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
    // The mask is as long as the frame and hides nothing when the frame is too short or has a
    // wrong start byte.
    std::vector<bool> mask(size_t(frame.size()), false);
    const int header = fromProgram ? kRequestHeaderSize : kReplyHeaderSize;
    if (frame.size() < header + kChecksumSize || quint8(frame[0]) != kStartByte)
        return mask;
    // The command byte is at offset 5 in both requests and replies. The data length is the
    // big-endian word in the last two header bytes.
    const quint8 command = quint8(frame[5]);
    const int length = qFromBigEndian<quint16>(frame.constData() + header - 2);
    // The checksum is hidden only when the frame actually holds it.
    const bool whole = frame.size() >= header + length + kChecksumSize;

    // The first data byte is the record count. The rest of the data must split evenly into records
    // of at least 8 bytes, and bytes 5..7 of each record are hidden. Example: length 21 and count
    // 2 give records of 10 bytes, so data bytes 6..8 and 16..18 are hidden.
    auto userPins = [&] {
        const int count = length > 0 && frame.size() > header ? quint8(frame[header]) : 0;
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
        // A reply's command is the request code plus the reply flag. Subtracting the flag as
        // quint8 matches it against the read codes.
        switch (quint8(command - cmd::kReplyFlag)) {
        case cmd::ReadUsers:
        case cmd::ReadLongUsers: userPins(); break;
        case cmd::ReadParamPage1: markRange(mask, header, length, 8, 10); break;
        case cmd::ReadWifi: markRange(mask, header, length, 64, 127); break;
        case cmd::ReadMobileNetwork: mobilePassword(); break;
        default: break;
        }
    }
    // The checksum is the two bytes right after the data.
    if (whole && std::find(mask.begin(), mask.end(), true) != mask.end()) {
        const size_t checksum = size_t(header) + size_t(length);
        mask[checksum] = true;
        mask[checksum + 1] = true;
    }
    return mask;
}

QString TrafficRequestLine(const QByteArray &frame, const QDateTime &now)
{
    return now.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ')
        + hexBytes(frame, SecretBytes(frame, true), frame.size());
}

QString TrafficReplyLine(const QByteArray &frame)
{
    return hexBytes(frame, SecretBytes(frame, false), frame.size());
}

QString TrafficBadReplyLine(const QByteArray &bytes, qsizetype span)
{
    // With no span given, the whole length is the bytes held. When the header is readable, it is
    // at least header, announced data and checksum. Example: 40 bytes held, 100 announced: 32
    // shown, then " ... (109+…)" with that total.
    if (span < 0) {
        span = bytes.size();
        if (bytes.size() >= kReplyHeaderSize && quint8(bytes[0]) == kStartByte)
            span = std::max<qsizetype>(span, kReplyHeaderSize + qFromBigEndian<quint16>(bytes.constData() + 7) + kChecksumSize);
    }
    const qsizetype shown = std::min(bytes.size(), kBadFrameShown);
    QString line = QStringLiteral("E:") + hexBytes(bytes, SecretBytes(bytes, false), shown);
    if (span > shown)
        line += QStringLiteral(" ... (%1 bytes)").arg(span);
    return line;
}

// A function-local static, built on the first call and shared by every thread.
TrafficLog &TrafficLog::instance()
{
    static TrafficLog log;
    return log;
}

QString TrafficLog::filePath(const QDate &day)
{
    // Example: the file for a given day is "<program files>/Log/<yyyy-MM-dd>.txt".
    return platform::appFile(QStringLiteral("Log")) + QLatin1Char('/') + day.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral(".txt");
}

void TrafficLog::applySettings(const core::TBaseSet &settings)
{
    setEnableLog(settings.EnableLog);
    const int megabytes = settings.TrafficLogLimitMB;
    // Megabytes to bytes: 100 << 20 is 104857600. The limit line text carries the megabyte number.
    setSizeLimit(qint64(megabytes) << 20,
                 core::FormatLangText(core::GetLangText("Resource", "TrafficLogFull", "通讯日志已达到 %d MB 的上限，今天不再记录"),
                                      {megabytes}));
}

void TrafficLog::setSizeLimit(qint64 bytes, const QString &limitLine)
{
    QMutexLocker lock(&m_mutex);
    m_limit = bytes;
    m_limitLine = limitLine;
    // A new limit applies at once. Lowering it below the current size stops writing, and raising
    // it above resumes writing.
    m_full = m_file.isOpen() && m_size >= m_limit;
}

void TrafficLog::request(const QByteArray &frame)
{
    // writing() is checked first, so no masking or formatting is done while logging is off.
    if (writing())
        append(TrafficRequestLine(frame, platform::Clock::now()));
}

void TrafficLog::reply(const QByteArray &frame)
{
    if (writing())
        append(TrafficReplyLine(frame));
}

void TrafficLog::badReply(const QByteArray &bytes, qsizetype span)
{
    if (writing())
        append(TrafficBadReplyLine(bytes, span));
}

void TrafficLog::suppressedBadFrames(qint64 count, qint64 bytes)
{
    // Nothing is written for a count of zero.
    if (writing() && count > 0)
        append(QStringLiteral("E: %1 more bad frames, %2 bytes").arg(count).arg(bytes));
}

// Called from append while the mutex is held.
void TrafficLog::openDay(const QString &path)
{
    m_file.close();
    // The path is kept even when the open fails, so the file is not tried again until the day
    // changes.
    m_path = path;
    m_full = false;
    platform::makeFolders(QFileInfo(path).path());
    m_file.setFileName(path);
    // Owner-only from its making.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // A log that cannot be written must not stop the exchange; say so once.
        if (!m_warned)
            qWarning("traffic log %s cannot be written: %s", qUtf8Printable(path), qUtf8Printable(m_file.errorString()));
        // m_warned is never cleared, so the warning appears once per program run.
        m_warned = true;
        return;
    }
    // Appending to an existing day file counts its earlier bytes toward the limit.
    m_size = m_file.size();
    m_full = m_size >= m_limit; // filled by an earlier run of the same day
}

void TrafficLog::append(const QString &line)
{
    QMutexLocker lock(&m_mutex);
    // The date is read for each line, so a log passing midnight moves to the next day's file.
    const QString path = filePath(platform::Clock::now().date());
    if (path != m_path)
        openDay(path);
    if (!m_file.isOpen() || m_full)
        return;
    QByteArray bytes = line.toUtf8() + "\r\n";
    // The line that would pass the limit is replaced by the limit line, which is written even
    // though it may itself pass the limit.
    if (m_size + bytes.size() > m_limit) {
        bytes = m_limitLine.toUtf8() + "\r\n";
        m_full = true;
    }
    m_size += m_file.write(bytes);
    // Flushed per line so each line reaches the file before the next exchange.
    m_file.flush();
}

} // namespace terminals
