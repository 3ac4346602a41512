/*
 * Runs one request through the simulated terminal on the caller's thread. It parses the request,
 * feeds the terminal's output pieces into a fresh reader, ignoring their delays, and returns the
 * first frame that is not skipped as unsolicited during this command. An output that closes the
 * connection sets a flag that fails every later call.
 */
#include "support/simterminal/SimDirectExchanger.h"

using namespace terminals;

namespace simterminal {

bool SimDirectExchanger::ExchangePacket(const QByteArray &request, QByteArray &reply)
{
    // Cleared first, so every failure except a bad checksum leaves reply empty.
    reply.clear();
    ++m_exchanges;
    if (m_dropped)
        return false;
    const std::optional<Frame> frame = ParseFrame(request, FrameLayout::Request);
    if (!frame)
        return false;
    const quint8 command = frame->command;

    FrameReader reader(FrameSource::Terminal);
    for (const SimOutput &out : m_terminal->handle(*frame, m_session)) {
        reader.append(out.bytes);
        if (out.closeAfter) {
            m_dropped = true;
            return false;
        }
    }
    while (auto item = reader.next()) {
        if (item->verdict == FrameReader::Verdict::BadChecksum) {
            reply = item->bytes;
            return false;
        }
        if (item->verdict != FrameReader::Verdict::Frame)
            continue;
        if (IsUnsolicitedDuring(item->frame.command, command))
            continue;
        reply = item->frame.raw;
        return true;
    }
    return false; // silence, or a reply cut short
}

} // namespace simterminal
