/*
 * Builds and parses single frames. A frame holds start byte 0xA5, four id bytes and the command,
 * then a return code in the reply layout only. A big-endian data length and the data follow, then
 * a CRC-16 over all of those. ParseFrame checks one complete buffer and hands it to
 * FrameFromCheckedBytes, which FrameReader also calls for frames it has checked itself.
 * IsAcceptedReply and IsUnsolicitedDuring judge a reply against the request it answers.
 */
#include "terminals/protocol/Frame.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Crc16.h"
#include "terminals/protocol/TerminalId.h"

#include <QtEndian>

namespace terminals {

namespace {

void appendChecksum(QByteArray &frame)
{
    // The checksum covers every byte appended so far, start byte included. It is written low byte
    // first.
    const quint16 crc = CalcCRC16(frame);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
}

void appendLength(QByteArray &frame, qsizetype length)
{
    // The length goes high byte first, the opposite order to the checksum.
    frame.append(char((length >> 8) & 0xFF));
    frame.append(char(length & 0xFF));
}

} // namespace

QByteArray BuildRequest(quint32 id, quint8 command, QByteArrayView data)
{
    // The length field has two bytes, so data above 0xFFFF could not be described.
    Q_ASSERT(data.size() <= 0xFFFF);
    QByteArray frame;
    // For example, two data bytes make a request of 8 + 2 + 2 = 12 bytes.
    frame.reserve(kRequestHeaderSize + data.size() + kChecksumSize);
    frame.append(char(kStartByte));
    frame.append(TerminalIdBytes(id));
    frame.append(char(command));
    appendLength(frame, data.size());
    frame.append(data);
    appendChecksum(frame);
    return frame;
}

QByteArray BuildReply(quint32 id, quint8 command, quint8 returnCode, QByteArrayView data)
{
    Q_ASSERT(data.size() <= 0xFFFF);
    QByteArray frame;
    frame.reserve(kReplyHeaderSize + data.size() + kChecksumSize);
    frame.append(char(kStartByte));
    frame.append(TerminalIdBytes(id));
    frame.append(char(command));
    frame.append(char(returnCode));
    appendLength(frame, data.size());
    frame.append(data);
    appendChecksum(frame);
    return frame;
}

QByteArray GreetingFrame() { return BuildRequest(0, cmd::Greeting); }

QByteArray KeepAliveAnswerFrame(quint32 id) { return BuildReply(id, cmd::KeepAliveAnswer, 0); }

std::optional<Frame> ParseFrame(QByteArrayView bytes, FrameLayout layout)
{
    const int header = layout == FrameLayout::Request ? kRequestHeaderSize : kReplyHeaderSize;
    if (bytes.size() < header + kChecksumSize || quint8(bytes[0]) != kStartByte)
        return std::nullopt;
    // The length is the header's last two bytes: offset 6 in the request layout, 7 in the reply
    // layout.
    const int length = qFromBigEndian<quint16>(bytes.data() + header - 2);
    // The size must match exactly, so a short buffer or one with trailing bytes is refused.
    if (bytes.size() != header + length + kChecksumSize)
        return std::nullopt;
    const qsizetype body = header + length;
    const quint16 sent = quint16(quint8(bytes[body]) | (quint8(bytes[body + 1]) << 8));
    if (CalcCRC16(bytes.first(body)) != sent)
        return std::nullopt;
    return FrameFromCheckedBytes(bytes.toByteArray(), layout);
}

Frame FrameFromCheckedBytes(const QByteArray &bytes, FrameLayout layout)
{
    const int header = layout == FrameLayout::Request ? kRequestHeaderSize : kReplyHeaderSize;
    const int length = qFromBigEndian<quint16>(bytes.data() + header - 2);
    Frame frame;
    frame.layout = layout;
    frame.id = TerminalIdFromBytes(bytes.data() + 1);
    // The command is byte 5 in both layouts, after the start byte and the four id bytes.
    frame.command = quint8(bytes[5]);
    frame.returnCode = layout == FrameLayout::Reply ? quint8(bytes[6]) : 0;
    frame.data = bytes.sliced(header, length);
    frame.raw = bytes;
    return frame;
}

FrameLayout LayoutFromTerminal(quint8 command)
{
    return command == cmd::KeepAlive ? FrameLayout::Request : FrameLayout::Reply;
}

FrameLayout LayoutFromProgram(quint8 command)
{
    return command == cmd::KeepAliveAnswer ? FrameLayout::Reply : FrameLayout::Request;
}

bool IsAcceptedReply(const Frame &reply, quint8 requestCommand)
{
    // For example, request 0x2B needs reply command 0xAB before its return code is looked at.
    if (reply.layout != FrameLayout::Reply || reply.command != quint8(requestCommand + cmd::kReplyFlag))
        return false;
    switch (requestCommand) {
    case cmd::WriteUsers:
    case cmd::WriteLongUsers:
    case cmd::WriteTemplate:
        return reply.returnCode != 1;
    case cmd::ReadTemplate:
    case cmd::Enrol:
    case cmd::DeleteUser:
    case cmd::ReadManagementCards:
    case cmd::WriteManagementCards:
        return true;
    default:
        return reply.returnCode == 0;
    }
}

bool IsUnsolicitedDuring(quint8 replyCommand, quint8 requestCommand)
{
    // StatusReport 0xAF is StatusPoll 0x2F plus 0x80, so during that poll it is the reply itself.
    return replyCommand == cmd::PushedRecord
        || (replyCommand == cmd::StatusReport && requestCommand != cmd::StatusPoll);
}

} // namespace terminals
