/*
 * Holds the plumbing every terminal command shares. SendCommand frames a request for the context's
 * machine, exchanges it over the link, then parses and checks the reply. line() passes progress
 * text to the report, if there is one.
 */
#include "terminals/commands/CommandContext.h"

#include "core/dialogs/ProgressRun.h"
#include "terminals/protocol/TerminalId.h"

namespace terminals {

void CommandContext::line(const QString &text) const
{
    // Without a report the line is dropped, so a command can run with no progress window.
    if (report)
        report->line(core::ProgressMemoLine(caption, text));
}

const QByteArray &CommandReply::data() const
{
    // The function-local static lets data() return a reference even when no frame was parsed.
    static const QByteArray empty;
    return frame ? frame->data : empty;
}

CommandReply SendCommand(const CommandContext &ctx, quint8 command, const QByteArray &data)
{
    CommandReply result;
    const QByteArray request = BuildRequest(TerminalIdFor(quint64(ctx.machine.MachineNo)), command, data);
    QByteArray reply;
    result.exchanged = ctx.link.ExchangePacket(request, reply);
    // Byte 5 is the reply command: non-zero when a reply arrived, whole or not.
    result.replyPresent = reply.size() > 5 && reply.at(5) != 0;
    if (result.exchanged) {
        result.frame = ParseFrame(reply, FrameLayout::Reply);
        // A reply that arrived whole but does not parse as a reply frame counts as not exchanged,
        // so accepted stays false.
        if (!result.frame)
            result.exchanged = false;
    }
    result.accepted = result.exchanged && IsAcceptedReply(*result.frame, command);
    return result;
}

quint32 ReadBigEndian(QByteArrayView bytes, int offset, int count)
{
    quint32 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | quint8(bytes[offset + i]);
    return v;
}

void AppendBigEndian(QByteArray &out, quint64 value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace terminals
