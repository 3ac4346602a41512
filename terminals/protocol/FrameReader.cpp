/*
 * Holds received bytes in m_buffer from m_pos on. m_states keeps a running checksum state at every
 * byte boundary, one more entry than the buffer has bytes. append extends both arrays, and next
 * looks at the bytes at m_pos and either waits, rejects a stretch or returns a frame. consume
 * moves m_pos and m_taken forward and compacts both arrays together so their indices stay aligned.
 * largestData sets per-command length limits, which let a corrupt length be refused before its
 * bytes arrive.
 */
#include "terminals/protocol/FrameReader.h"

#include "terminals/protocol/CommandCodes.h"
#include "terminals/protocol/Crc16.h"
#include "terminals/protocol/Record.h"

#include <QtEndian>

namespace terminals {

namespace {

constexpr int kShortData = 0xFF; // frames that carry a few bytes at most
// One count byte followed by the largest list of records.
constexpr int kRecordListData = 1 + kMaxRecordsPerList * kRecordSize;

constexpr quint8 replyTo(quint8 request) { return quint8(request + cmd::kReplyFlag); }

// The most data a frame with this command can carry from this side; -1 when that side never
// sends such a frame. Commands whose payload varies get the general limit.
int largestData(FrameSource source, quint8 command, int limit)
{
    if (source == FrameSource::Program) {
        // From the program side, the only frames are requests below 0x80 and the keep-alive
        // answer.
        if (command == cmd::KeepAliveAnswer)
            return std::min(kShortData, limit);
        return command < cmd::kReplyFlag ? limit : -1; // requests
    }
    switch (command) {
    case cmd::KeepAlive:
    case cmd::KeepAliveAnswer:
    case cmd::PushedRecord:
    case cmd::StatusReport:
    case cmd::GreetingReply:
    case replyTo(cmd::ReadCounts):
    case replyTo(cmd::QueryRecordCount):
        return std::min(kShortData, limit);
    case replyTo(cmd::ReadRecords):
    case replyTo(cmd::QueryRecords):
        return std::min(kRecordListData, limit);
    default:
        return command >= cmd::kReplyFlag ? limit : -1; // a terminal sends replies and keep-alives
    }
}

} // namespace

FrameReader::FrameReader(FrameSource source, int maxDataLength)
    : m_source(source), m_maxDataLength(maxDataLength), m_states(1, 0)
{
}

void FrameReader::append(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    const size_t first = m_states.size();
    m_states.resize(first + size_t(bytes.size()));
    // Continues from the state after the last held byte, so no byte is run through the checksum
    // twice.
    quint16 state = m_states[first - 1];
    quint16 *out = m_states.data() + first;
    for (char b : bytes) {
        state = Crc16Step(state, quint8(b));
        *out++ = state;
    }
    m_checksummed += bytes.size();
}

void FrameReader::clear()
{
    // Pending bytes count as taken, so position() still gives the stream offset after the reset.
    m_taken += pending();
    m_buffer.clear();
    m_states.assign(1, 0);
    m_pos = 0;
}

void FrameReader::consume(qsizetype count)
{
    m_pos += count;
    m_taken += count;
    // Compact now and then rather than moving the buffer for every frame.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        // The last state stays as the single entry before the next byte to arrive.
        m_states.assign(1, m_states.back());
        m_pos = 0;
    } else if (m_pos > 4096 && m_pos * 2 > m_buffer.size()) {
        m_buffer.remove(0, m_pos);
        m_states.erase(m_states.begin(), m_states.begin() + m_pos);
        m_pos = 0;
    }
}

FrameReader::Item FrameReader::reject(Verdict verdict, qsizetype span, qsizetype advance)
{
    Item item;
    item.verdict = verdict;
    item.span = span;
    // advance can be shorter than span. BadLength and BadChecksum move on by one byte, so a start
    // byte inside the rejected stretch can still begin a frame.
    item.bytes = m_buffer.sliced(m_pos, std::min(span, kRejectedHead));
    consume(advance);
    return item;
}

std::optional<FrameReader::Item> FrameReader::abandonStart()
{
    // A frame is waited for only when a start byte sits at m_pos.
    if (pending() == 0 || quint8(m_buffer[m_pos]) != kStartByte)
        return std::nullopt;
    return reject(Verdict::Abandoned, pending(), 1);
}

std::optional<FrameReader::Item> FrameReader::next()
{
    const QByteArrayView view = QByteArrayView(m_buffer).sliced(m_pos);
    if (view.isEmpty())
        return std::nullopt;

    if (quint8(view[0]) != kStartByte) {
        const qsizetype start = view.indexOf(char(kStartByte));
        const qsizetype garbage = start < 0 ? view.size() : start;
        return reject(Verdict::Garbage, garbage, garbage);
    }

    // Byte 5, the command, decides the layout and so the header size.
    if (view.size() < 6)
        return std::nullopt;
    const quint8 command = quint8(view[5]);
    const FrameLayout layout =
        m_source == FrameSource::Terminal ? LayoutFromTerminal(command) : LayoutFromProgram(command);
    const int header = layout == FrameLayout::Request ? kRequestHeaderSize : kReplyHeaderSize;
    if (view.size() < header)
        return std::nullopt;

    const int length = qFromBigEndian<quint16>(view.data() + header - 2);
    const int largest = largestData(m_source, command, m_maxDataLength);
    // Refused as soon as the header is in, so a bogus large length does not hold the reader.
    if (largest < 0 || length > largest)
        return reject(Verdict::BadLength, header, 1);
    const qsizetype body = header + length;
    const qsizetype total = body + kChecksumSize;
    if (view.size() < total)
        return std::nullopt;

    const quint16 sent = quint16(quint8(view[body]) | (quint8(view[body + 1]) << 8));
    // Uses the states before the start byte and after the last data byte. For example, a reply
    // header of 9 with length 4 gives body 13, the checksum in bytes 13 and 14, and a total of 15.
    const quint16 computed = Crc16OfStretch(m_states[size_t(m_pos)], m_states[size_t(m_pos + body)], body);
    if (computed != sent)
        return reject(Verdict::BadChecksum, total, 1); // the length may be what was corrupted

    Item item;
    item.verdict = Verdict::Frame;
    item.span = total;
    // item.bytes is a copy that the Frame shares, so later compaction of the buffer leaves both
    // unchanged.
    item.bytes = view.first(total).toByteArray();
    item.frame = FrameFromCheckedBytes(item.bytes, layout);
    consume(total);
    return item;
}

} // namespace terminals
